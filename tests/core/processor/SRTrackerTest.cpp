//===- tests/core/processor/SRTrackerTest.cpp - Split and repeat tracking ===//
#include "ProcessorFixtures.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/SRData.h"
#include "core/processor/SRTracker.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <stdexcept>

namespace {

using Path = std::vector<uint32_t>;

const std::wstring kEdits = L"/shapeTree/localEdits/";

GC::StringPtr name(const wchar_t* text) {
  return std::make_shared<std::wstring>(text);
}

std::vector<std::wstring> texts(const std::vector<std::shared_ptr<const std::wstring>>& names) {
  std::vector<std::wstring> out;
  for (const auto& n : names)
    out.push_back(*n);
  return out;
}

/// A processor running on a root shape of a context with the float edits
/// \p edits (keys without the prefix); "h" is a float attribute.
struct EditedRun {
  explicit EditedRun(const std::vector<std::pair<std::wstring, double>>& edits) {
    context = vrdproc::makeContext();
    for (const auto& [key, value] : edits)
      context->addFloatLocalEdit(kEdits + key, value);
    {
      std::unique_lock<ReaderWriterLock> lock(context->mAttributeStore.getLock());
      context->mAttributeStore.getAttributeId(L"h", 2);
    }
    processor = std::make_unique<Processor>(context, false, false, nullptr);
    processor->mPredecessorShape = &root;
    processor->mShapeStack.push(std::make_unique<Shape>());
  }
  SRTracker& tracker() { return *processor->mSRTracker; }
  /// The current shape's h, NaN when it has none.
  double h() {
    const Shape* shape = processor->mShapeStack.top(false);
    if (shape->mAttrIndexSet == nullptr)
      return std::nan("");
    int32_t id = 0;
    const int32_t position = context->mAttributeStore.lookupValueIndex(*shape->mAttrIndexSet, L"h", id);
    return position < 0 ? std::nan("") : context->mAttributeStore.getFloat(position);
  }

  std::shared_ptr<DerivationContext> context;
  Shape root;
  std::unique_ptr<Processor> processor;
};

// Test the node tree's moves: an access on a closed node opens an attribute
// group, popNode climbs past groups to the parent, and at the root the root
// stays current.
TEST(SRTrackerTest, NodesGroupsAndPopping) {
  SRTracker tracker(nullptr, true);
  SRTrackerNode* root = tracker.newRoot();
  SRTrackerNode* split = tracker.pushNode(0);
  SRTrackerNode* element = tracker.pushNode(0);
  element->mClosed = 1;
  tracker.recordAttributeAccess(name(L"h"), 0);
  SRTrackerNode* group = tracker.mCurrent;
  EXPECT_EQ(group->mKind, 1);
  EXPECT_EQ(group->mParent, element);
  tracker.popNode();
  EXPECT_EQ(tracker.mCurrent, split) << "the group and the element are left";
  EXPECT_EQ(element->mClosed, 1);
  tracker.popNode();
  EXPECT_EQ(tracker.mCurrent, root);
  tracker.popNode();
  EXPECT_EQ(tracker.mCurrent, root) << "popping the root keeps it current";
  EXPECT_EQ(root->mClosed, 1);
}

// Test the run's SRData: entries in pre-order with their paths, names per
// kind distinct and in wchar_t order keeping the last access's object, and
// shape paths without entries for NIL successors.
TEST(SRTrackerTest, FinishMakesPreOrderEntries) {
  SRTracker tracker(nullptr, true);
  tracker.newRoot();
  const auto firstB = name(L"b"), lastB = name(L"b"), upper = name(L"B"), a = name(L"a");
  tracker.recordAttributeAccess(firstB, 0);
  tracker.recordAttributeAccess(a, 0);
  tracker.recordAttributeAccess(lastB, 0);
  tracker.recordAttributeAccess(upper, 0);
  tracker.recordAttributeAccess(a, 1);
  tracker.pushNode(0); // (0, 0)
  tracker.registerShape(0, 0);
  tracker.pushNode(0);         // (0, 0, 0)
  tracker.registerShape(1, 1); // NIL
  tracker.popNode();
  tracker.popNode();
  tracker.pushNode(4); // (0, 1)
  tracker.registerShape(2, 0);
  ASSERT_TRUE(tracker.hasRecords());

  const std::shared_ptr<SRData> data = tracker.finish();
  ASSERT_EQ(data->mEntries.size(), 4u);
  EXPECT_EQ(data->mEntries[0].mPath, (Path{0}));
  EXPECT_EQ(texts(data->mEntries[0].mReadNames), (std::vector<std::wstring>{L"B", L"a", L"b"}));
  EXPECT_EQ(data->mEntries[0].mReadNames[2], lastB) << "the last access's name object";
  EXPECT_EQ(texts(data->mEntries[0].mWrittenNames), (std::vector<std::wstring>{L"a"}));
  EXPECT_EQ(data->mEntries[1].mPath, (Path{0, 0}));
  EXPECT_EQ(data->mEntries[2].mPath, (Path{0, 0, 0}));
  EXPECT_EQ(data->mEntries[3].mPath, (Path{0, 1}));
  EXPECT_EQ(data->mShapePaths, (std::vector<Path>{{0, 0}, {0, 1}})) << "no gap where NIL was";

  SRTracker empty(nullptr, true);
  empty.newRoot();
  empty.pushNode(0);
  const std::shared_ptr<SRData> single = empty.finish();
  EXPECT_EQ(single->mShapePaths, (std::vector<Path>{{0, 0}})) << "an empty table gets (0, current node)";
}

// Test repeat unrolling of a one-element repeat: repetition n is child n - 1
// of the repeat node, a clone of the first repetition without its shapes.
TEST(SRTrackerTest, UnrollingClonesTheFirstRepetition) {
  SRTracker tracker(nullptr, true);
  tracker.newRoot();
  SRTrackerNode* repeat = tracker.pushNode(4);
  SRTrackerNode* first = tracker.pushNode(0);
  tracker.recordAttributeAccess(name(L"h"), 0);
  SRTrackerNode* inner = tracker.pushNode(3);
  tracker.registerShape(0, 0);
  first->mClosed = 1;
  tracker.unrollRepeat(first, false);
  tracker.unrollRepeat(first, false);
  ASSERT_EQ(repeat->mChildren.size(), 3u);
  const SRTrackerNode* third = repeat->mChildren[2];
  EXPECT_EQ(tracker.mCurrent, third);
  EXPECT_EQ(third->mKind, first->mKind);
  EXPECT_EQ(third->mClosed, first->mClosed);
  ASSERT_EQ(third->mAccesses.size(), 1u);
  EXPECT_EQ(third->mAccesses[0], first->mAccesses[0]);
  ASSERT_EQ(third->mChildren.size(), 1u);
  EXPECT_EQ(third->mChildren[0]->mKind, 3);
  EXPECT_EQ(SRTracker::getNodePath(third), (Path{0, 0, 2}));

  // From a node below the repetition, its counterpart in the clone.
  tracker.unrollRepeat(inner, false);
  EXPECT_EQ(tracker.mCurrent, repeat->mChildren[3]->mChildren[0]);
  const std::shared_ptr<SRData> data = tracker.finish();
  EXPECT_EQ(data->mShapePaths, (std::vector<Path>{{0, 0, 0, 0}})) << "clones carry no shapes";
}

// Test that an edit for repetition index 2 of a one-element repeat reaches
// the third repetition alone.
TEST(SRTrackerTest, UnrolledRepetitionTakesItsEdit) {
  EditedRun run({{L"0;(0.0.2);h", 9.0}});
  SRTracker& tracker = run.tracker();
  tracker.newRoot();
  tracker.pushNode(4);
  SRTrackerNode* first = tracker.pushNode(0);
  EXPECT_TRUE(std::isnan(run.h()));
  tracker.unrollRepeat(first, true);
  EXPECT_TRUE(std::isnan(run.h())) << "the second repetition";
  tracker.unrollRepeat(first, true);
  EXPECT_EQ(run.h(), 9.0) << "the third repetition";
  EXPECT_EQ(tracker.mAppliedRounds, 1);
  tracker.unrollRepeat(first, false);
  EXPECT_EQ(tracker.mAppliedRounds, 1) << "without the apply flag";
}

// Test the structures unrolling and paths refuse.
TEST(SRTrackerTest, BrokenStructuresThrow) {
  SRTracker tracker(nullptr, true);
  tracker.newRoot();
  SRTrackerNode* plain = tracker.pushNode(0);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { tracker.unrollRepeat(plain, false); }),
            "SRTracker: illegal node structure for repeat unrolling!");

  tracker.pushNode(4);
  SRTrackerNode* repetition = tracker.pushNode(0);
  SRTrackerNode* below = tracker.pushNode(0);
  // A node whose parent does not list it: its path is broken.
  repetition->mChildren.clear();
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { SRTracker::getNodePath(below); }), "illegal child!");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { tracker.unrollRepeat(below, false); }), "illegal child!");
}

// Test the child slot operations the repeat splits use: pushChildAt pads
// with empty slots, popChild and dropChildren discard subtrees until clear.
TEST(SRTrackerTest, ChildSlots) {
  SRTracker tracker(nullptr, true);
  SRTrackerNode* root = tracker.newRoot();
  tracker.pushNode(0);
  tracker.popNode();
  SRTrackerNode* third = tracker.pushChildAt(3);
  EXPECT_EQ(root->mChildren.size(), 4u);
  EXPECT_EQ(root->mChildren[1], nullptr);
  EXPECT_EQ(root->mChildren[2], nullptr);
  EXPECT_EQ(SRTracker::getNodePath(third), (Path{0, 3}));
  tracker.pushNode(0);
  tracker.popNode();
  tracker.pushChildAt(0); // 'third' had one child: it is cut and replaced
  tracker.popNode();
  EXPECT_EQ(tracker.mCurrent, third);
  EXPECT_EQ(tracker.mDiscarded.size(), 1u) << "the cut child";
  tracker.popNode();
  tracker.popChild();
  EXPECT_EQ(root->mChildren.size(), 3u);
  tracker.dropChildren();
  EXPECT_TRUE(root->mChildren.empty());
  EXPECT_EQ(tracker.mDiscarded.size(), 3u) << "the cut child, slot 3 and slot 0; empty slots hold nothing";
  const std::shared_ptr<SRData> data = tracker.finish();
  EXPECT_EQ(data->mEntries.size(), 1u) << "discarded subtrees are out of the tree";
  tracker.clear();
  EXPECT_TRUE(tracker.mNodes.empty() && tracker.mDiscarded.empty());
  EXPECT_EQ(tracker.mRoot, nullptr);
}

// Test local edits at one level: "*" for every index, an exact key winning
// at its index, no setter nodes while applying, rounds counted only where
// edits applied.
TEST(SRTrackerTest, LocalEditsAtOneLevel) {
  EditedRun run({{L"0;(0.*);h", 1.0}, {L"0;(0.1);h", 2.0}});
  SRTracker& tracker = run.tracker();
  tracker.newRoot();
  EXPECT_EQ(tracker.mAppliedRounds, 0);
  for (uint32_t index = 0; index < 3; ++index) {
    SRTrackerNode* element = tracker.pushChildAt(index);
    EXPECT_EQ(run.h(), index == 1 ? 2.0 : 1.0) << index;
    EXPECT_TRUE(element->mChildren.empty()) << "the setters opened no nodes while applying";
    tracker.popNode();
  }
  EXPECT_EQ(tracker.mAppliedRounds, 3);
  tracker.pushNode(0); // (0, 3): "*" again
  EXPECT_EQ(tracker.mAppliedRounds, 4);
  tracker.pushNode(0); // (0, 3, 0): no edit there
  EXPECT_EQ(tracker.mAppliedRounds, 4);
}

// Test the cases in which no edit applies.
TEST(SRTrackerTest, EditsApplyOnlyInTheirMode) {
  const std::vector<std::pair<std::wstring, double>> edits = {{L"0;(0.*);h", 1.0}};
  struct Case {
    const char* what;
    std::function<void(EditedRun&)> prepare;
  };
  const Case cases[] = {
      {"no interpreter link", [](EditedRun& run) { run.tracker().mProcessor = nullptr; }},
      {"attribute initialisation", [](EditedRun& run) { run.processor->mDerivationMode = 0; }},
      {"suppressed", [](EditedRun& run) { run.tracker().mSuppressionDepth = 1; }},
      {"no edits", [](EditedRun& run) { run.context->mLocalEdits.mChildren.clear(); }},
  };
  for (const Case& c : cases) {
    EditedRun run(edits);
    c.prepare(run);
    run.tracker().newRoot();
    run.tracker().pushNode(0);
    EXPECT_TRUE(std::isnan(run.h())) << c.what;
    EXPECT_EQ(run.tracker().mAppliedRounds, 0) << c.what;
  }
}

// Test the repetitions edits address below a repeat node, every index of a
// range included, and hasEditsBelow.
TEST(SRTrackerTest, EditedRepetitions) {
  struct Case {
    const wchar_t* key;
    std::set<int32_t> expected;
  };
  const Case cases[] = {
      {L"0;(0.0.2);h", {2}},
      {L"0;(0.0.[1:3]);h", {1, 2, 3}},
      {L"0;(0.0.[2:9]);h", {2, 3}},
      {L"0;(0.0.*);h", {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    EditedRun run({{c.key, 5.0}});
    SRTracker& tracker = run.tracker();
    tracker.newRoot();
    tracker.pushNode(4);
    EXPECT_EQ(tracker.getEditedRepetitions(4), c.expected);
    EXPECT_TRUE(tracker.hasEditsBelow());
    tracker.pushNode(0);
    EXPECT_FALSE(tracker.hasEditsBelow()) << "a matched node without further levels";
  }
  EditedRun none({});
  none.processor->mSRTracker = std::make_unique<SRTracker>(none.processor.get(), false);
  none.tracker().newRoot();
  EXPECT_TRUE(none.tracker().getEditedRepetitions(4).empty());
  EXPECT_FALSE(none.tracker().hasEditsBelow());
}

// Test that the processor's reset empties the tracker.
TEST(SRTrackerTest, ResetFreesTheTree) {
  EditedRun run({{L"0;(0.5);h", 1.0}});
  SRTracker& tracker = run.tracker();
  tracker.newRoot();
  tracker.pushNode(0);
  tracker.registerShape(0, 0);
  tracker.mAppliedRounds = 2;
  run.processor->reset();
  EXPECT_TRUE(tracker.mShapes.empty() && tracker.mNodes.empty());
  EXPECT_EQ(tracker.mRoot, nullptr);
  EXPECT_EQ(tracker.mAppliedRounds, 0);
}

} // namespace
