//===- tests/core/splits/LocallyEditedSplitTest.cpp - Repeats rewritten for edits ===//
//
// The patterns run on the real tracker over host local-edit keys: a size
// function reads the float attribute "h" of the shape it runs on, which an
// edit sets when the tracker opens the edited part's node.
//
//===----------------------------------------------------------------------===//
#include "core/splits/LocallyEditedSplit.h"
#include "core/splits/SplitNode.h"

#include "core/attributestore/AttributeStore.h"
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/processor/SRTracker.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "support/SplitPatterns.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kSizeFunction = 1;

/// A node as the test writes it: kind, value (for a sized node given by
/// the size function, the value is unused), repeat flag, children.
struct Part {
  int32_t mScale = GC::SCALE_ABS;
  double mValue = 0.0;
  bool mRepeat = false;
  bool mGroup = false;
  bool mSized = false; ///< the size comes from the size function
  std::vector<Part> mChildren;
};

Part absolute(double v) {
  return {GC::SCALE_ABS, v, false, false, false, {}};
}
/// An ABS leaf whose size is the size function's answer.
Part sizedByFunction() {
  return {GC::SCALE_ABS, 0.0, false, false, true, {}};
}
Part group(std::vector<Part> children) {
  return {GC::SCALE_RATIO, 1.0, true, true, false, std::move(children)};
}
Part repeatRoot(std::vector<Part> children) {
  return {GC::SCALE_ABS, 0.0, true, true, false, std::move(children)};
}
Part root(std::vector<Part> children) {
  return {GC::SCALE_ABS, 0.0, false, true, false, std::move(children)};
}

std::shared_ptr<GC::SSplitNode> build(const Part& part) {
  std::shared_ptr<GC::SSplitNode> node;
  if (part.mGroup)
    node = std::make_shared<GC::SSplitNode>();
  else
    node = std::make_shared<GC::SNLeaf>();
  node->mConstraint = part.mScale;
  node->mValueConstant = part.mValue;
  node->mRepeat = part.mRepeat && part.mGroup;
  if (part.mSized)
    node->mValueFunction = kSizeFunction;
  for (const Part& child : part.mChildren)
    node->addChild(build(child));
  return node;
}

/// A processor over host local edits (keys below "/shapeTree/localEdits/")
/// running a rule of one float argument on a root shape, with a size
/// function that answers the running shape's "h" (1 without one) and draws
/// once from the shape's generator.
class EditedSplit {
public:
  explicit EditedSplit(const std::vector<std::pair<std::wstring, double>>& edits) {
    mContext = vrdproc::makeContext();
    for (const auto& [key, value] : edits)
      mContext->addFloatLocalEdit(L"/shapeTree/localEdits/" + key, value);
    {
      std::unique_lock<ReaderWriterLock> lock(mContext->mAttributeStore.getLock());
      mContext->mAttributeStore.getAttributeId(L"h", 2);
    }
    mRule.mOwner = &mModel;
    mSize.mOwner = &mModel;
    auto* ref = new SRB::MethodRef();
    ref->mResolved = &mSize;
    mModel.mCPEntries.push_back(nullptr);
    mModel.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::METHOD, ref));
    mProcessor = std::make_unique<vrdproc::TestProcessor>(mContext, [this](Processor& p) {
      ++mSizeCalls;
      mArguments.push_back(p.mOperandStack.doubleAt(p.mFrameStack.back()->localIndexFor(0, OperandStack::DOUBLE)));
      Shape* shape = p.mShapeStack.top(false);
      shape->mRandom.next();
      if (mOnSize)
        mOnSize(p);
      const double h = hOf(shape);
      p.mOperandStack.pushDouble(std::isnan(h) ? 1.0 : h);
      p.returnFromMethod();
    });
    mProcessor->mPredecessorShape = &mRoot;
    auto current = std::make_unique<Shape>();
    current->mRandom.seed(4242);
    mCurrent = current.get();
    mProcessor->mShapeStack.push(std::move(current));
    if (mProcessor->mSRTracker)
      mStart = mProcessor->mSRTracker->newRoot();
    mProcessor->mOperandStack.pushDouble(7.5);
    mProcessor->callMethod(mRule);
  }

  /// \p shape's "h", NaN when it has none.
  double hOf(const Shape* shape) const {
    if (shape == nullptr || shape->mAttrIndexSet == nullptr)
      return std::nan("");
    int32_t id = 0;
    const int32_t position = mContext->mAttributeStore.lookupValueIndex(*shape->mAttrIndexSet, L"h", id);
    return position < 0 ? std::nan("") : mContext->mAttributeStore.getFloat(position);
  }

  struct Result {
    std::shared_ptr<GC::SSplitNode> mReplacement;
    std::vector<SplitLeafRecord> mRecords;
    SplitTracking mTracking;
  };

  /// Lays \p pattern out over \p extent and collects the records (with
  /// tracking when the processor tracks).
  Result layOut(GC::SSplitNode& pattern, double extent) {
    Result result;
    result.mReplacement = GC::layoutSplitPattern(*mProcessor, pattern, extent);
    SplitTracking* tracking = nullptr;
    if (mProcessor->mSRTracker) {
      result.mTracking.mProcessor = mProcessor.get();
      result.mTracking.mTracker = mProcessor->mSRTracker.get();
      result.mTracking.mCurrentShape = mCurrent;
      tracking = &result.mTracking;
    }
    (result.mReplacement ? *result.mReplacement : pattern).collectLeaves(result.mRecords, tracking);
    return result;
  }

  std::shared_ptr<DerivationContext> mContext;
  SRB mModel;
  SRB::Method mRule = vrdproc::makeMethod(L"Default$Lot", 1, {1}, 2);
  SRB::Method mSize = vrdproc::makeMethod(L"Default$Lot$size", 1, {1}, 2);
  Shape mRoot;
  Shape* mCurrent = nullptr;
  SRTrackerNode* mStart = nullptr;
  std::unique_ptr<vrdproc::TestProcessor> mProcessor;
  std::function<void(Processor&)> mOnSize;
  int mSizeCalls = 0;
  std::vector<double> mArguments;
};

std::vector<double> sizes(const std::vector<SplitLeafRecord>& records) {
  std::vector<double> out;
  for (const SplitLeafRecord& r : records)
    out.push_back(r.mSize);
  return out;
}

/// The records of \p pattern laid out without local edits.
std::vector<double> plainSizes(const Part& pattern, double extent) {
  EditedSplit plain({});
  return sizes(plain.layOut(*build(pattern), extent).mRecords);
}

} // namespace

// Test the plain answers: without a tracker, and with a tracker whose host
// edits address another shape, the pattern is laid out in place (null) and
// gives the plain records.
TEST(LocallyEditedSplitTest, WithoutEditsBelowThePlainLayout) {
  const Part pattern = repeatRoot({sizedByFunction(), absolute(1)});
  const std::vector<double> expected = vrdtest::repeated(10, 1.0);
  EditedSplit untracked({});
  ASSERT_EQ(untracked.mProcessor->mSRTracker, nullptr);
  const auto a = untracked.layOut(*build(pattern), 10);
  EXPECT_EQ(a.mReplacement, nullptr);
  EXPECT_EQ(sizes(a.mRecords), expected);

  EditedSplit elsewhere({{L"0.3;(0.0.4);h", 3.0}});
  ASSERT_NE(elsewhere.mProcessor->mSRTracker, nullptr);
  ASSERT_FALSE(elsewhere.mProcessor->mSRTracker->hasEditsBelow());
  const auto b = elsewhere.layOut(*build(pattern), 10);
  EXPECT_EQ(b.mReplacement, nullptr);
  EXPECT_EQ(sizes(b.mRecords), expected);
}

// Test the worked example in two placements: an edit on part 4 of a repeat
// of two parts (repetition 2, child 0) sets the "h" that child's size
// function reads. Repetitions 0-2 are unrolled into six explicit parts in
// front of the repeat, which keeps the rest of the length; the layout
// stops after one unrolling (repetition 2 is done), and the edited part
// has the edited size and derives from the shape the edit was applied to.
TEST(LocallyEditedSplitTest, AnEditedRepetitionIsUnrolled) {
  struct Case {
    const char* mName;
    std::wstring mKey;
    Part mPattern;
    std::vector<double> mSizesBefore; ///< records in front of the repeat's
    std::size_t mRepeatPosition;      ///< of the repeat among its parent's children
  };
  const std::vector<Case> cases = {
      {"repeat root", L"0;(0.0.4);h", repeatRoot({sizedByFunction(), absolute(1)}), {}, 0},
      {"repeat after a sibling",
       L"0;(0.0.1.4);h",
       root({absolute(2), group({sizedByFunction(), absolute(1)})}),
       {2},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    EditedSplit run({{c.mKey, 3.0}});
    const auto pattern = build(c.mPattern);
    const double extent = 20;
    const auto result = run.layOut(*pattern, extent);
    ASSERT_NE(result.mReplacement, nullptr);
    const double before = c.mSizesBefore.empty() ? 0.0 : c.mSizesBefore[0];
    const double rest = extent - before - 8.0;
    EXPECT_EQ(sizes(result.mRecords),
              vrdtest::concat({c.mSizesBefore, {1, 1, 1, 1, 3, 1}, vrdtest::repeated(static_cast<int>(rest), 1.0)}));

    const auto* top = dynamic_cast<const GC::SSplitNodeLE2*>(result.mReplacement.get());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->mIsWrapper, c.mSizesBefore.empty());
    ASSERT_EQ(top->mChildren.size(), c.mRepeatPosition + 7);
    const auto* repeat = dynamic_cast<const GC::SSplitNodeLE2*>(top->mChildren[c.mRepeatPosition + 6].get());
    ASSERT_NE(repeat, nullptr);
    EXPECT_TRUE(repeat->mRepeat);
    EXPECT_TRUE(repeat->mUnrolled);
    EXPECT_NEAR(repeat->mSpace, rest, 1e-12);
    ASSERT_EQ(top->mUnrolledFrom.size(), 6u);
    for (const auto& [position, from] : top->mUnrolledFrom) {
      EXPECT_EQ(from, repeat);
      EXPECT_GE(position, static_cast<int32_t>(c.mRepeatPosition));
      EXPECT_LT(position, static_cast<int32_t>(c.mRepeatPosition + 6));
    }
    // The pattern itself is not laid out on this path.
    EXPECT_EQ(pattern->mRemainderLeaves.size(), 0u);

    // Part 4 of the repeat derives from its own evaluation shape, which
    // carries the edit; its neighbours' shapes do not.
    const std::size_t edited = c.mSizesBefore.size() + 4;
    ASSERT_EQ(result.mTracking.mShapes.size(), result.mRecords.size());
    EXPECT_EQ(run.hOf(result.mTracking.mShapes[edited]), 3.0);
    EXPECT_TRUE(std::isnan(run.hOf(result.mTracking.mShapes[edited + 1])));
    EXPECT_TRUE(std::isnan(run.hOf(run.mCurrent))) << "the edit stays on the copies";
    const std::vector<uint32_t> path = SRTracker::getNodePath(result.mTracking.mTrackerNodes[edited]);
    EXPECT_EQ(path.back(), 4u);
    EXPECT_EQ(run.mProcessor->mShapeStack.size(), 1u);
    EXPECT_EQ(run.mProcessor->mSRTracker->mCurrent, run.mStart);
    EXPECT_EQ(run.mProcessor->mSRTracker->mSuppressionDepth, 0);
    EXPECT_EQ(run.mArguments, std::vector<double>(run.mArguments.size(), 7.5)) << "the rule's argument";
  }
}

// Test that an edit the tracker does not apply at the part (it addresses a
// node below it) unrolls nothing: the records are the plain ones.
TEST(LocallyEditedSplitTest, AnEditThatAppliesNothingUnrollsNothing) {
  const Part pattern = repeatRoot({sizedByFunction(), absolute(1)});
  EditedSplit run({{L"0;(0.0.4.0);h", 3.0}});
  ASSERT_TRUE(run.mProcessor->mSRTracker->hasEditsBelow());
  const auto result = run.layOut(*build(pattern), 10);
  ASSERT_NE(result.mReplacement, nullptr);
  EXPECT_EQ(sizes(result.mRecords), plainSizes(pattern, 10));
  ASSERT_EQ(result.mReplacement->mChildren.size(), 1u) << "the wrapper holds only the repeat";
  EXPECT_TRUE(dynamic_cast<const GC::SSplitNodeLE2&>(*result.mReplacement).mUnrolledFrom.empty());
}

// Test range edits: [1:3] unrolls parts 1, 2 and 3 with their edited size;
// [2:3] whose part 3 lies in the repeat's remaining repetitions after part
// 2 was unrolled still reaches it (the parts already in front of the repeat
// count as unrolled repetitions, not only the edited ones).
TEST(LocallyEditedSplitTest, RangeEditsUnrollEveryPart) {
  struct Case {
    const char* mName;
    const wchar_t* mKey;
    double mValue;
    double mExtent;
    std::vector<double> mSizes;
    std::size_t mUnrolled;
  };
  const Case cases[] = {
      {"[1:3]", L"0;(0.0.[1:3]);h", 2.0, 12, vrdtest::concat({{1, 2, 2, 2}, vrdtest::repeated(5, 1.0)}), 4},
      {"[2:3]", L"0;(0.0.[2:3]);h", 0.5, 4.5, {1, 1, 0.5, 0.5, 1, 0.5}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    EditedSplit run({{c.mKey, c.mValue}});
    const auto result = run.layOut(*build(repeatRoot({sizedByFunction()})), c.mExtent);
    ASSERT_NE(result.mReplacement, nullptr);
    const std::vector<double> got = sizes(result.mRecords);
    ASSERT_EQ(got.size(), c.mSizes.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.mSizes[i], 1e-12) << i;
    EXPECT_EQ(dynamic_cast<const GC::SSplitNodeLE2&>(*result.mReplacement).mUnrolledFrom.size(), c.mUnrolled);
  }
}

// Test the wrapper of a repeat root: the records are those of the repeat,
// the wrapper opens no tracker node (the repeat's node is a child of the
// node the layout started at), and clones start not unrolled and without
// shapes.
TEST(LocallyEditedSplitTest, WrapperAndClones) {
  const Part pattern = repeatRoot({absolute(2), absolute(3)});
  EditedSplit run({{L"0;(0.0.9.0);h", 1.0}});
  const auto result = run.layOut(*build(pattern), 13);
  ASSERT_NE(result.mReplacement, nullptr);
  EXPECT_EQ(sizes(result.mRecords), (std::vector<double>{2, 3, 2, 3, 2, 1}));
  const auto& wrapper = dynamic_cast<GC::SSplitNodeLE2&>(*result.mReplacement);
  EXPECT_TRUE(wrapper.mIsWrapper);
  EXPECT_EQ(wrapper.mConstraint, GC::SCALE_ABS) << "laid out as the root";
  auto& repeat = dynamic_cast<GC::SSplitNodeLE2&>(*wrapper.mChildren[0]);
  EXPECT_EQ(repeat.mConstraint, GC::SCALE_RATIO);
  EXPECT_EQ(wrapper.mTrackerNode, run.mStart);
  ASSERT_NE(repeat.mTrackerNode, nullptr);
  EXPECT_EQ(repeat.mTrackerNode->mKind, SRTracker::KIND_REPEAT);
  EXPECT_EQ(repeat.mTrackerNode->mParent, run.mStart);
  EXPECT_EQ(run.mStart->mChildren.size(), 1u);
  ASSERT_EQ(repeat.mPartShapes.size(), 2u) << "one shape per remainder leaf";
  EXPECT_EQ(result.mTracking.mShapes[4], repeat.mPartShapes[0].get());

  repeat.mUnrolled = true;
  const std::shared_ptr<GC::SSplitNodeLE2> copy = repeat.clone();
  EXPECT_FALSE(copy->mUnrolled);
  EXPECT_EQ(copy->mEvaluationShape, nullptr);
  ASSERT_EQ(copy->mChildren.size(), 2u);
  for (const auto& child : copy->mChildren) {
    const auto& leaf = dynamic_cast<const GC::SNLeafLE2&>(*child);
    EXPECT_EQ(leaf.mEvaluationShape, nullptr);
    EXPECT_EQ(leaf.mParent, copy.get());
  }
  EXPECT_NE(dynamic_cast<const GC::SSplitNodeLE2&>(*repeat.mChildren[0]).mEvaluationShape, nullptr);
}

// Test the generator: the current shape ends in the state the last
// iteration left, two runs give equal records and seeds, and a layout of
// one iteration leaves the seed the plain layout leaves.
TEST(LocallyEditedSplitTest, GeneratorStates) {
  const Part pattern = root({sizedByFunction(), group({sizedByFunction(), absolute(1)}), sizedByFunction()});
  const auto run = [&](const std::wstring& key) {
    EditedSplit edited({{key, 2.0}});
    const auto result = edited.layOut(*build(pattern), 30);
    return std::make_pair(sizes(result.mRecords), edited.mCurrent->mRandom.mState);
  };
  const auto first = run(L"0;(0.0.1.2);h");
  const auto second = run(L"0;(0.0.1.2);h");
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.first[3], 2.0) << "the edited part";

  EditedSplit plain({});
  plain.layOut(*build(pattern), 30);
  const auto oneIteration = run(L"0;(0.0.1.2.0);h");
  EXPECT_EQ(oneIteration.second, plain.mCurrent->mRandom.mState);
  // Each unrolled repetition starts from the state the first started from,
  // as the repeat's single evaluation of its content does: the unrolled
  // layout draws as the plain one.
  EXPECT_EQ(first.second, plain.mCurrent->mRandom.mState);
}

// Test the iteration limit: an edit on every repetition of a long repeat
// unrolls one repetition per round; the thousandth rewrite throws, and the
// shape stack and tracker are as before (ASan: shapes and nodes freed).
TEST(LocallyEditedSplitTest, TooManyIterationsThrow) {
  EditedSplit run({{L"0;(0.0.*);h", 1.0}});
  const auto pattern = build(repeatRoot({sizedByFunction()}));
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { GC::layoutSplitPattern(*run.mProcessor, *pattern, 1001); }),
            "resolving locally edited repeat split failed, too many iterations!");
  EXPECT_EQ(run.mProcessor->mShapeStack.size(), 1u);
  EXPECT_EQ(run.mProcessor->mSRTracker->mCurrent, run.mStart);
  EXPECT_EQ(run.mProcessor->mSRTracker->mSuppressionDepth, 0);

  // A size function that fails mid-round unwinds the same way.
  EditedSplit failing({{L"0;(0.0.4);h", 3.0}});
  failing.mOnSize = [](Processor&) { throw std::runtime_error("size failed"); };
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>(
                [&] { GC::layoutSplitPattern(*failing.mProcessor, *build(root({group({sizedByFunction()})})), 5); }),
            "size failed");
  EXPECT_EQ(failing.mProcessor->mShapeStack.size(), 1u);
  EXPECT_EQ(failing.mProcessor->mSRTracker->mSuppressionDepth, 0);
}

// Test that nodes the run opened before the split survive the rounds: the
// split's node keeps its index, so the edit addressed through it applies in
// the final round too.
TEST(LocallyEditedSplitTest, EarlierTrackerNodesStay) {
  EditedSplit run({{L"0;(0.1.4);h", 3.0}});
  SRTracker& tracker = *run.mProcessor->mSRTracker;
  SRTrackerNode* earlier = tracker.pushNode(SRTracker::KIND_OPERATION);
  tracker.popNode();
  const auto result = run.layOut(*build(repeatRoot({sizedByFunction(), absolute(1)})), 10);
  EXPECT_EQ(sizes(result.mRecords), (std::vector<double>{1, 1, 1, 1, 3, 1, 1, 1}));
  ASSERT_EQ(run.mStart->mChildren.size(), 2u);
  EXPECT_EQ(run.mStart->mChildren[0], earlier);
}
