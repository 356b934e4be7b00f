//===- tests/core/components/StreetSelectorsEndToEndTest.cpp --------------===//
//
// Street selectors through the host's generate call: the compiled rule's
// street-width function reads the initial shape's "streetWidth" array, and
// the walls of the extruded lot are measured by street side.
//
//===----------------------------------------------------------------------===//
#include "PrintingGenerate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using componentstest::kRectangle;

class StreetSelectorsEndToEnd : public ::testing::Test {
protected:
  /// The prints of rule Lot with \p widths as the "streetWidth" array
  /// (none when empty).
  std::wstring run(const std::vector<double>& vertices, const std::vector<double>& widths) {
    vrdhost::Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    if (!widths.empty()) {
      EXPECT_EQ(attributes->setFloatArray(L"streetWidth", widths.data(), widths.size()), vrd::STATUS_OK);
    }
    vrdhost::Owned<const vrd::AttributeMap> map(attributes->createAttributeMap());
    return mGenerate.run(vertices, L"Default$Lot", map.get());
  }

  componentstest::PrintingGenerate mGenerate{"Street"};
};

// Test the wall areas by street side (front, back, left, right, streetSide,
// noStreetSide) and isOriented(street.front) on the extruded rectangle.
TEST_F(StreetSelectorsEndToEnd, WallAreasBySide) {
  ASSERT_TRUE(mGenerate.started());
  struct Case {
    const char* name;
    std::vector<double> widths;
    const wchar_t* prints;
  } cases[] = {
      // Edge 0 front, 3 left, 1 right, 2 back.
      {"front edge 0", {10, 0, 0, 0}, L"12\n12\n30\n30\n12\n72\ntrue\n"},
      {"front edge 1", {0, 10, 0, 0}, L"30\n30\n12\n12\n30\n54\ntrue\n"},
      // No positive width (a NaN is none): every edge back.
      {"no positive width", {0, std::nan(""), 0, 0}, L"0\n84\n0\n0\n0\n84\nfalse\n"},
      // Without the array the public width function still runs and
      // finds no width.
      {"no array", {}, L"0\n84\n0\n0\n0\n84\nfalse\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(kRectangle, c.widths), c.prints) << c.name;
}

// Test that widths number the edges over all faces: with a width only on
// face 1's edge 0 that edge is front, so the walls facing its way are
// streetSide (24: both lots' edge-0 walls). Asked per face, face 1's edge 0
// would read width 0 and nothing would be streetSide. The kinds by nearest
// edge go to face 0's parallel edge 0 first, which is back.
TEST_F(StreetSelectorsEndToEnd, WidthsNumberEdgesOverAllFaces) {
  ASSERT_TRUE(mGenerate.started());
  std::vector<double> twoLots = kRectangle;
  for (size_t i = 0; i < kRectangle.size(); i += 3) {
    twoLots.push_back(kRectangle[i] + 20);
    twoLots.push_back(kRectangle[i + 1]);
    twoLots.push_back(kRectangle[i + 2]);
  }
  EXPECT_EQ(run(twoLots, {0, 0, 0, 0, 10, 0, 0, 0}), L"0\n168\n0\n0\n24\n168\nfalse\n");
  EXPECT_EQ(run(twoLots, {0, 0, 0, 0, 0, 0, 0, 0}), L"0\n168\n0\n0\n0\n168\nfalse\n");
}

} // namespace
