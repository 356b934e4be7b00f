//===- tests/core/components/CompEndToEndTest.cpp -------------------------===//
//
// comp through the host's generate call: the Comp fixture builds its
// pattern in compiled code and its successors print what they are given.
//
//===----------------------------------------------------------------------===//
#include "PrintingGenerate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using componentstest::kRectangle;

class CompEndToEnd : public ::testing::Test {
protected:
  std::wstring run(const wchar_t* startRule) {
    vrdhost::Owned<vrd::AttributeMapBuilder> none(vrd::AttributeMapBuilder::create());
    vrdhost::Owned<const vrd::AttributeMap> empty(none->createAttributeMap());
    return mGenerate.run(kRectangle, startRule, empty.get());
  }

  componentstest::PrintingGenerate mGenerate{"Comp"};
};

// Test comp(f) { front: A | side: B | all= C } on the extruded 4 x 10 lot:
// A the front wall (10 x 3), B the three other walls numbered 0-2 of 3, C
// one child holding top and bottom (2 x 40).
TEST_F(CompEndToEnd, FrontSideAndCombinedRest) {
  ASSERT_TRUE(mGenerate.started());
  EXPECT_EQ(run(L"Default$Lot"), L"A 0 1 30\nB 0 3 12\nB 1 3 12\nB 2 3 30\nC 0 1 80\n");
}

// Test an idx entry whose compiled index is NaN: nothing selected, no child,
// no error.
TEST_F(CompEndToEnd, NaNIndexSelectsNothing) {
  ASSERT_TRUE(mGenerate.started());
  EXPECT_EQ(run(L"Default$Pick"), L"");
}

// Test a pred entry whose compiled predicate asks _$componentIsOriented
// about the component it is handed: the top and bottom faces.
TEST_F(CompEndToEnd, CompiledPredicateAsksAboutItsComponent) {
  ASSERT_TRUE(mGenerate.started());
  EXPECT_EQ(run(L"Default$Level"), L"A 0 2 40\nA 1 2 40\n");
}

} // namespace
