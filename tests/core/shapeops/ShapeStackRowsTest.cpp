//===- tests/core/shapeops/ShapeStackRowsTest.cpp - _$push, _$pop, NIL ===//
#include "core/processor/SRTracker.h"
#include "core/tracking/GTNode.h"
#include "core/values/RandomGenerator.h"

#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

constexpr EnumArgument ABS{0};

void pushBracket(ShapeOpsFixture& fixture) {
  fixture.call("_$push", "");
}
void popBracket(ShapeOpsFixture& fixture) {
  fixture.call("_$pop", "");
}

// Test that the pushed copy is seeded from the parent's advanced generator,
// worked out from the generator's constants rather than through its code.
TEST(ShapeStackRows, PushSeedsCopyFromAdvancedParent) {
  for (const uint32_t start : {0u, 1u, 1234u, 714024u, 500000u}) {
    ShapeOpsFixture fixture;
    Shape& parent = fixture.shape();
    parent.mRandom.seed(start);
    const uint64_t s = parent.mRandom.mState;
    const uint64_t advanced = (4096 * s + 150889) % 714025;
    pushBracket(fixture);
    ASSERT_EQ(2u, fixture.processor().mShapeStack.size());
    EXPECT_EQ((advanced + 188179) % 714025, fixture.shape().mRandom.mSeed) << start;
    EXPECT_EQ(advanced, parent.mRandom.mState) << start;
    EXPECT_NE(&parent, &fixture.shape());
  }
}

// Test that a pop deletes the bracket's copy and leaves the shape below as
// it was, whatever the bracket changed.
TEST(ShapeStackRows, PopRestoresShapeBelow) {
  ShapeOpsFixture fixture;
  Shape& below = fixture.shape();
  below.mScopeSize = Vec(4, 1, 6);
  pushBracket(fixture);
  fixture.call("t", "Scale,float,Scale,float,Scale,float", ABS, 2.0, ABS, 3.0, ABS, 4.0);
  fixture.call("s", "Scale,float,Scale,float,Scale,float", ABS, 1.0, ABS, 1.0, ABS, 1.0);
  fixture.shape().mCompIndex = 5;
  EXPECT_EQ(Vec(2, 3, 4), fixture.shape().mScopePosition);
  popBracket(fixture);
  ASSERT_EQ(1u, fixture.processor().mShapeStack.size());
  EXPECT_EQ(&below, &fixture.shape());
  EXPECT_EQ(Vec(0, 0, 0), below.mScopePosition);
  EXPECT_EQ(Vec(4, 1, 6), below.mScopeSize);
  EXPECT_EQ(-1, below.mCompIndex);
}

// Test that popping the rule's own shape fails with the stack underflow and
// deletes nothing: a damaged rule cannot free the processor's working copy.
TEST(ShapeStackRows, PopOfLastShapeIsUnderflow) {
  ShapeOpsFixture fixture;
  Shape* own = &fixture.shape();
  pushBracket(fixture);
  popBracket(fixture);
  try {
    popBracket(fixture);
    FAIL() << "no underflow";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string("SPU: shape stack underflow."), error.what());
  }
  ASSERT_EQ(1u, fixture.processor().mShapeStack.size());
  EXPECT_EQ(own, &fixture.shape());
}

// Test that the pushed copy gets a tracking node below the parent's, which
// shares its tracker; without a parent node the copy has none.
TEST(ShapeStackRows, PushAddsTrackingChild) {
  ShapeOpsFixture fixture;
  pushBracket(fixture);
  EXPECT_EQ(nullptr, fixture.shape().mGTNode);
  popBracket(fixture);

  auto node = std::make_shared<GTNode>();
  fixture.shape().setGTNode(node);
  pushBracket(fixture);
  ASSERT_EQ(1u, node->mChildren.size());
  EXPECT_EQ(node->mChildren[0], fixture.shape().mGTNode);
}

// Test the tracker walk: push opens a kind-2 node, the pop leaves it past
// attribute groups and the nodes opened inside, to the push node's parent.
TEST(ShapeStackRows, TrackerLeavesBracket) {
  ShapeOpsFixture fixture;
  Processor& processor = fixture.processor();
  processor.mSRTracker = std::make_unique<SRTracker>(nullptr, true);
  SRTracker& tracker = *processor.mSRTracker;
  SRTrackerNode* root = tracker.newRoot();
  SRTrackerNode* group = tracker.pushNode(SRTracker::KIND_ATTRIBUTE_GROUP);
  pushBracket(fixture);
  SRTrackerNode* bracket = tracker.mCurrent;
  ASSERT_EQ(SRTracker::KIND_PUSH, bracket->mKind);
  EXPECT_EQ(group, bracket->mParent);
  tracker.pushNode(SRTracker::KIND_ATTRIBUTE_GROUP);
  tracker.pushNode(SRTracker::KIND_OPERATION);
  tracker.pushNode(SRTracker::KIND_ATTRIBUTE_GROUP);
  popBracket(fixture);
  EXPECT_EQ(root, tracker.mCurrent);
  EXPECT_EQ(1, bracket->mClosed);
}

// Test NIL: a successor with rule code 0 registered with the deleted flag;
// the shape itself stays current and unchanged.
TEST(ShapeStackRows, NilAppendsRulelessSuccessor) {
  ShapeOpsFixture fixture;
  Processor& processor = fixture.processor();
  processor.mSRTracker = std::make_unique<SRTracker>(nullptr, true);
  processor.mSRTracker->newRoot();
  processor.mSuccessors.push_back(std::make_unique<Shape>());
  fixture.shape().mScopeSize = Vec(4, 0, 6);
  fixture.call("NIL", "");
  ASSERT_EQ(2u, processor.mSuccessors.size());
  const Shape& successor = *processor.mSuccessors[1];
  EXPECT_EQ(0, successor.getRuleCode());
  EXPECT_EQ(Vec(4, 0, 6), successor.mScopeSize);
  EXPECT_EQ(nullptr, successor.mGTNode);
  ASSERT_EQ(2u, processor.mSRTracker->mShapes.size());
  EXPECT_EQ(1u, processor.mSRTracker->mShapes[1].mIndex);
  EXPECT_EQ(1, processor.mSRTracker->mShapes[1].mDeleted);
  EXPECT_EQ(1u, processor.mShapeStack.size());
}

// Test that a tracked shape's NIL successor gets a NIL leaf below the
// shape's node, sharing its tracker, while the shape keeps its node.
TEST(ShapeStackRows, NilLeafWhenTracked) {
  ShapeOpsFixture fixture;
  auto node = std::make_shared<GTNode>();
  fixture.shape().setGTNode(node);
  fixture.call("NIL", "");
  ASSERT_EQ(1u, fixture.processor().mSuccessors.size());
  const auto leaf = std::dynamic_pointer_cast<GTNLeaf>(fixture.processor().mSuccessors[0]->mGTNode);
  ASSERT_NE(nullptr, leaf);
  EXPECT_TRUE(leaf->mIsNIL);
  EXPECT_EQ(node->mMeshTracker, leaf->mMeshTracker);
  ASSERT_EQ(1u, node->mChildren.size());
  EXPECT_EQ(leaf, node->mChildren[0]);
  EXPECT_EQ(node, fixture.shape().mGTNode);
}

} // namespace
