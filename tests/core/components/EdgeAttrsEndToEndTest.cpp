//===- tests/core/components/EdgeAttrsEndToEndTest.cpp --------------------===//
//
// The host's "/edgeattr/" values as edge tags through the host's generate
// call: the EdgeAttrs fixture tags its lot and selects face edges by tag
// with a compiled predicate; every selected edge prints its comp.index,
// comp.total and length.
//
//===----------------------------------------------------------------------===//
#include "PrintingGenerate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using componentstest::kRectangle;

class EdgeAttrsEndToEnd : public ::testing::Test {
protected:
  /// \p startRule on the 4 x 10 lot, with "type" = \p types on its edges
  /// (no edge attribute when empty).
  std::wstring run(const wchar_t* startRule, std::vector<const wchar_t*> types) {
    vrdhost::Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    if (!types.empty()) {
      EXPECT_EQ(builder->setStringArray(L"/edgeattr/type", types.data(), types.size()), vrd::STATUS_OK);
    }
    vrdhost::Owned<const vrd::AttributeMap> attributes(builder->createAttributeMap());
    return mGenerate.run(kRectangle, startRule, attributes.get());
  }

  componentstest::PrintingGenerate mGenerate{"EdgeAttrs"};
};

// Test type = a, b, a, b: every edge carries an edgeattr.type tag, only
// edges 1 and 3 (the long ones) edgeattr.type.b.
TEST_F(EdgeAttrsEndToEnd, EdgesSelectedByTheirTags) {
  ASSERT_TRUE(mGenerate.started());
  const std::vector<const wchar_t*> abab{L"a", L"b", L"a", L"b"};
  EXPECT_EQ(run(L"Default$Lot", abab), L"E 0 4 4\nE 1 4 10\nE 2 4 4\nE 3 4 10\n");
  EXPECT_EQ(run(L"Default$Bees", abab), L"E 0 2 10\nE 1 2 10\n");
}

// Test that nothing is tagged without setTagsFromEdgeAttrs or without edge
// attributes.
TEST_F(EdgeAttrsEndToEnd, NoTagsWithoutTheCallOrTheValues) {
  ASSERT_TRUE(mGenerate.started());
  EXPECT_EQ(run(L"Default$Untagged", {L"a", L"b", L"a", L"b"}), L"");
  EXPECT_EQ(run(L"Default$Lot", {}), L"");
}

} // namespace
