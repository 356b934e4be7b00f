//===- tests/core/shapeops/ShapeReadersTest.cpp - The attribute readers ===//
#include "core/derivation/DerivationContext.h"
#include "core/rules/ComponentName.h"

#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::ShapeOpsFixture;

// Test what a shape made outside any split or component operation answers.
TEST(ShapeReaders, FreshShapeDefaults) {
  ShapeOpsFixture fixture;
  for (const char* name : {"comp$index", "comp$total", "split$index", "split$total"})
    EXPECT_EQ(-1.0, fixture.readFloat(name)) << name;
  EXPECT_EQ(L"", fixture.readText("comp$sel"));
  EXPECT_TRUE(fixture.readBool("trim$vertical"));
  EXPECT_FALSE(fixture.readBool("trim$horizontal"));
}

// Test that each scope, pivot and index reader reads its own member: every
// member holds a distinct value, so a reader wired to a neighbour fails.
TEST(ShapeReaders, EachReaderItsOwnMember) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  shape.mScopeSize = Vec(1.5, 2.5, 3.5);
  shape.mScopePosition = Vec(-4, -5, -6);
  shape.mScopeRotation = Vec(7, 8, 9);
  shape.mPivotPosition = Vec(10, 11, 12);
  shape.mPivotOrientation = Vec(13, 14, 15);
  shape.mCompIndex = 16;
  shape.mCompTotal = 17;
  shape.mSplitIndex = 18;
  shape.mSplitTotal = 19;
  shape.mTrimHorizontal = true;
  shape.mTrimVertical = false;
  const std::pair<const char*, double> table[] = {
      {"scope$sx", 1.5},  {"scope$sy", 2.5},  {"scope$sz", 3.5},   {"scope$tx", -4},    {"scope$ty", -5},
      {"scope$tz", -6},   {"scope$rx", 7},    {"scope$ry", 8},     {"scope$rz", 9},     {"pivot$px", 10},
      {"pivot$py", 11},   {"pivot$pz", 12},   {"pivot$ox", 13},    {"pivot$oy", 14},    {"pivot$oz", 15},
      {"comp$index", 16}, {"comp$total", 17}, {"split$index", 18}, {"split$total", 19},
  };
  for (const auto& [name, value] : table)
    EXPECT_EQ(value, fixture.readFloat(name)) << name;
  EXPECT_TRUE(fixture.readBool("trim$horizontal"));
  EXPECT_FALSE(fixture.readBool("trim$vertical"));
  EXPECT_TRUE(fixture.processor().mOperandStack.empty());
}

// Test the initial shape's readers against the derivation context's values.
TEST(ShapeReaders, InitialShapeValues) {
  ShapeOpsFixture fixture;
  DerivationContext& context = *fixture.processor().mDerivationContext;
  const double origin[6] = {1.25, -2.5, 3.75, 30, -45, 60};
  for (int k = 0; k < 3; ++k) {
    context.mOriginPosition[k] = origin[k];
    context.mOriginOrientation[k] = origin[3 + k];
  }
  const char* names[6] = {"initialShape$origin$px", "initialShape$origin$py", "initialShape$origin$pz",
                          "initialShape$origin$ox", "initialShape$origin$oy", "initialShape$origin$oz"};
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(origin[k], fixture.readFloat(names[k])) << names[k];
  context.mName = L"Lot 7";
  EXPECT_EQ(L"Lot 7", fixture.readText("initialShape$name"));
}

// Test the start rule text: what follows the first '$', later ones as '.',
// the same for both names.
TEST(ShapeReaders, StartRuleText) {
  const std::pair<const wchar_t*, const wchar_t*> table[] = {
      {L"Default$Lot", L"Lot"}, {L"a$b$c", L"b.c"}, {L"Lot", L"Lot"}, {L"", L""}, {L"$", L""}};
  for (const auto& [stored, expected] : table) {
    ShapeOpsFixture fixture;
    fixture.processor().mDerivationContext->mStartRule = stored;
    EXPECT_EQ(expected, fixture.readText("initialShape$startRule")) << stored;
    EXPECT_EQ(expected, fixture.readText("initialShape$symbol")) << stored;
  }
}

// Test that seedian answers the initial seed however far the shape's
// generator has advanced, and uid the predecessor's id.
TEST(ShapeReaders, SeedAndId) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  shape.mRandom.seed(4711);
  const double first = fixture.readFloat("seedian");
  shape.mRandom.next();
  shape.mRandom.childSeed();
  EXPECT_EQ(4711.0, first);
  EXPECT_EQ(first, fixture.readFloat("seedian"));

  Shape predecessor;
  predecessor.mId = 42;
  fixture.processor().mPredecessorShape = &predecessor;
  EXPECT_EQ(42.0, fixture.readFloat("uid"));
}

// Test that comp$sel names the selector as the selector name table does.
TEST(ShapeReaders, ComponentSelectorName) {
  ShapeOpsFixture fixture;
  fixture.shape().mCompSel = 3;
  EXPECT_EQ(getComponentName(3), fixture.readText("comp$sel"));
  EXPECT_FALSE(getComponentName(3).empty());
}

} // namespace
