//===- tests/core/processor/ShapeStackTest.cpp - Shapes of a running rule and its tracker ===//
#include "ProcessorFixtures.h"

#include "core/processor/AttributeDependencyRecorder.h"
#include "core/processor/SRTracker.h"
#include "core/processor/ShapeStack.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Test push, top, pop and clear, with the dependency markers they leave in an
// open record of the recorder.
TEST(ShapeStackTest, TopAndClearNoteShapeDependencies) {
  AttributeDependencyRecorder recorder;
  ShapeStack stack;
  // The stack keeps a pointer to the recorder, so the recorder is declared first and is destroyed
  // after it.
  stack.mAccessRecorder = &recorder;
  auto first = std::make_unique<Shape>();
  // Taken before the move, which leaves the unique_ptr null.
  Shape* firstAddress = first.get();
  stack.push(std::move(first));
  stack.push(std::make_unique<Shape>());
  Shape* second = stack.top(true);
  EXPECT_NE(second, firstAddress);
  EXPECT_TRUE(recorder.mRecords.empty()) << "no open record, nothing noted";

  // The record is opened by hand with id 3 already in it, so markers added by the stack show up
  // behind it.
  recorder.mRecords.push_back({L"height", {3}});
  EXPECT_EQ(stack.top(false), second);
  EXPECT_EQ(stack.top(true), second);
  // Two top calls left one -1: passing true notes the dependency, passing false only reads.
  EXPECT_EQ(recorder.mRecords.back().mIds, (std::vector<int32_t>{3, -1}));

  std::unique_ptr<Shape> popped = stack.pop();
  EXPECT_EQ(popped.get(), second);
  EXPECT_EQ(stack.size(), 1u);
  stack.push(std::move(popped));
  stack.clear();
  EXPECT_TRUE(stack.empty());
  // The pop, the push back and the clear add two more markers between them; repeated -1 entries
  // are kept, not merged.
  EXPECT_EQ(recorder.mRecords.back().mIds, (std::vector<int32_t>{3, -1, -1, -1}));

  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { stack.top(false); }), "SPU: shape stack underflow.");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { stack.pop(); }), "SPU: shape stack underflow.");
}

// Test that a finished write closes the top record and is read by the one
// beneath.
TEST(ShapeStackTest, RecorderCompletesWrites) {
  AttributeDependencyRecorder recorder;
  // With no record open, completing a write stores no entry for id 1.
  recorder.completeWrite(1);
  EXPECT_TRUE(recorder.mDependencies.empty());
  recorder.mRecords.push_back({L"outer", {1}});
  recorder.mRecords.push_back({L"inner", {2, -1}});
  // The inner ids {2, -1} are stored under 5, marker included, and 5 is then appended to the outer
  // record, turning {1} into {1, 5}.
  recorder.completeWrite(5);
  EXPECT_EQ(recorder.mDependencies.at(5), (std::vector<int32_t>{2, -1}));
  EXPECT_EQ(recorder.mRecords.back().mIds, (std::vector<int32_t>{1, 5}));
  // Outer is still open and 5 still has its entry, so filling the reads gives clear something to
  // empty in each of the three containers.
  recorder.mReads = {4};
  recorder.clear();
  EXPECT_TRUE(recorder.mRecords.empty() && recorder.mReads.empty() && recorder.mDependencies.empty());
}

// Test the tracker's node tree, shape table and attribute groups, and that
// only a tracker linked to a processor in derivation mode 1 applies edits.
TEST(ShapeStackTest, TrackerNodesAndShapes) {
  SRTracker tracker(nullptr, true);
  SRTrackerNode* root = tracker.newRoot();
  SRTrackerNode* operation = tracker.pushNode(0);
  EXPECT_EQ(root->mClosed, 1);
  EXPECT_EQ(operation->mParent, root);
  EXPECT_EQ(root->mChildren, (std::vector<SRTrackerNode*>{operation}));
  // Registering index 2 in an empty table grows it to three slots; the skipped ones hold no node.
  tracker.registerShape(2, 0);
  ASSERT_EQ(tracker.mShapes.size(), 3u);
  EXPECT_EQ(tracker.mShapes[2].mNode, operation);
  EXPECT_EQ(tracker.mShapes[0].mNode, nullptr);

  const auto name = std::make_shared<std::wstring>(L"height");
  tracker.recordAttributeAccess(name, 1);
  EXPECT_EQ(tracker.mCurrent, operation) << "an open node takes the access itself";
  // A freshly pushed node is open, so it is closed by hand to reach the attribute group branch.
  tracker.pushNode(5);
  tracker.mCurrent->mClosed = 1;
  tracker.recordAttributeAccess(name, 0);
  EXPECT_EQ(tracker.mCurrent->mKind, 1) << "a closed node gets an attribute group";
  EXPECT_EQ(tracker.mCurrent->mAccesses.size(), 1u);
  EXPECT_EQ(operation->mAccesses.size(), 1u);

  // With the second argument false, accesses are dropped. No newRoot is called, so the check
  // relies on the constructor leaving a current node.
  SRTracker silent(nullptr, false);
  silent.recordAttributeAccess(name, 1);
  EXPECT_TRUE(silent.mCurrent->mAccesses.empty());

  tracker.clear();
  EXPECT_EQ(tracker.mRoot, nullptr);
  EXPECT_TRUE(tracker.mShapes.empty() && tracker.mNodes.empty());

  Processor processor(vrdproc::makeContext(), false, false, nullptr);
  SRTracker linked(&processor, false);
  // The pushes below run in mode 0, then in mode 1 while suppressed, then with neither obstacle,
  // where only the lack of local edits keeps the count at 0.
  processor.mDerivationMode = 0;
  linked.newRoot();
  linked.pushNode(0);
  processor.mDerivationMode = 1;
  linked.mSuppressionDepth = 1;
  linked.pushNode(0);
  linked.mSuppressionDepth = 0;
  linked.pushNode(0);
  EXPECT_EQ(linked.mAppliedRounds, 0) << "a context without local edits applies none";
}

} // namespace
