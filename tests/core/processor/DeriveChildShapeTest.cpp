//===- tests/core/processor/DeriveChildShapeTest.cpp - A part's successor on a child ===//
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using vrdproc::makeContext;
using vrdproc::makeMethod;
using vrdproc::TestProcessor;

// Test the state the op-seq method starts in: the child over its copy on
// the shape stack, the copy made as a child (the child's generator advanced
// once), the rule's argument, one kind-0 tracker node; and that afterwards
// the stack depth and the tracker's current node are back.
TEST(DeriveChildShapeTest, RunsTheSequenceOnTheChild) {
  vrdproc::OpSeqModel m;
  Shape child;
  child.mRandom.seed(777);
  RandomGenerator expected = child.mRandom;
  expected.childSeed();

  std::size_t depthAtStart = 0;
  Shape* top = nullptr;
  Shape* below = nullptr;
  double argument = 0;
  int32_t trackerKind = -1;
  SRTrackerNode* opened = nullptr;
  TestProcessor processor(makeContext(), [&](Processor& p) {
    EXPECT_EQ(p.mFrameStack.back()->mMethod, &m.opSeq);
    depthAtStart = p.mShapeStack.size();
    top = p.mShapeStack.top(false);
    std::unique_ptr<Shape> childEntry = p.mShapeStack.pop();
    below = p.mShapeStack.top(false);
    p.mShapeStack.push(std::move(childEntry));
    argument = p.mOperandStack.doubleAt(p.mFrameStack.back()->localIndexFor(0, OperandStack::DOUBLE));
    opened = p.mSRTracker->mCurrent;
    trackerKind = opened->mKind;
    // A setter in the sequence opens an attribute group below the node.
    p.mSRTracker->pushNode(SRTracker::KIND_ATTRIBUTE_GROUP);
    p.returnFromMethod();
  });
  processor.mSRTracker = std::make_unique<SRTracker>(&processor, false);
  SRTrackerNode* parent = processor.mSRTracker->newRoot();
  processor.mSRTracker->pushNode(SRTracker::KIND_ATTRIBUTE_GROUP);
  SRTrackerNode* group = processor.mSRTracker->mCurrent;

  processor.mShapeStack.push(std::make_unique<Shape>());
  processor.mOperandStack.pushDouble(2.5);
  processor.callMethod(m.rule);
  processor.deriveChildShape(child, 1);

  EXPECT_EQ(depthAtStart, 3u);
  EXPECT_EQ(top, &child);
  ASSERT_NE(below, nullptr);
  EXPECT_NE(below, &child);
  EXPECT_EQ(child.mRandom.mState, expected.mState) << "the copy advanced the child's generator once";
  EXPECT_EQ(argument, 2.5);
  EXPECT_EQ(trackerKind, SRTracker::KIND_OPERATION);
  EXPECT_EQ(opened->mParent, group);
  EXPECT_EQ(opened->mClosed, 1);
  // Closing climbs past the attribute group inside the node, to the node's
  // parent group and past it to the node the step started from.
  EXPECT_EQ(processor.mSRTracker->mCurrent, parent);
  EXPECT_EQ(processor.mShapeStack.size(), 1u);
  EXPECT_EQ(processor.mFrameStack.size(), 1u);
}

// Test that a sequence that throws leaves the shape stack at its old depth
// with the caller's child not deleted, and that an index that names no
// method is refused before anything is pushed.
TEST(DeriveChildShapeTest, FailuresLeaveTheStackAndTheChild) {
  vrdproc::OpSeqModel m;
  TestProcessor processor(makeContext(), [&](Processor&) { throw std::runtime_error("sequence failed"); });
  processor.mOperandStack.pushDouble(1);
  processor.callMethod(m.rule);
  auto child = std::make_unique<Shape>();
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.deriveChildShape(*child, 1); }), "sequence failed");
  EXPECT_EQ(processor.mShapeStack.size(), 0u);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.deriveChildShape(*child, 0); }),
            "SPU: no compiled function at constant-pool entry 0");
  EXPECT_EQ(processor.mShapeStack.size(), 0u);
  child.reset(); // ASan: still the caller's, freed once
}

} // namespace
