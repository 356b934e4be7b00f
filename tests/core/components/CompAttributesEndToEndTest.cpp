//===- tests/core/components/CompAttributesEndToEndTest.cpp ---------------===//
//
// The built-in attributes comp gives its children, read as encoders read
// them: the leaves of the CompBuilding fixture's tree through the shape
// views of an encoder whose encode step is the test's.
//
//===----------------------------------------------------------------------===//
#include "support/FunctionEncoder.h"

#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Attributes = std::array<double, 4>; // comp.index, comp.total, split.index, split.total

// Test the floors of extrude(9) comp(f) { top | side: split(y) { ~3 }* |
// bottom } on the unit square: each of the twelve floor leaves carries its
// side's comp.index (0-3) of comp.total 4 and its own split.index (0-2) of
// split.total 3, in derivation order; top and ground are the only other
// leaves, each the one child of its entry.
TEST(CompAttributesEndToEnd, FloorsCarryTheirSideAndFloor) {
  vrdtest::FunctionEncoderRun run(L"com.ostrell.vrd.test.CompAttributesEncoder", "CompBuilding");
  ASSERT_TRUE(run.started());
  std::vector<Attributes> floors;
  std::vector<Attributes> others;
  const vrd::Status status = run.generate(L"Default$Lot", [&](vrdx::GenerateContext& context, size_t index) {
    const auto leaves = vrdx::LeafIterator::create(context, index);
    while (const auto shape = leaves->getNext()) {
      const Attributes a{shape->getFloat(L"comp.index"), shape->getFloat(L"comp.total"),
                         shape->getFloat(L"split.index"), shape->getFloat(L"split.total")};
      (a[1] == 4.0 ? floors : others).push_back(a);
    }
  });
  EXPECT_EQ(status, vrd::STATUS_OK);
  std::vector<Attributes> expected;
  for (double side = 0; side < 4; ++side)
    for (double floor = 0; floor < 3; ++floor)
      expected.push_back({side, 4, floor, 3});
  EXPECT_EQ(floors, expected);
  ASSERT_EQ(others.size(), 2u);
  for (const Attributes& a : others) {
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 1.0);
  }
}

} // namespace
