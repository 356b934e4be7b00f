//===- core/splits/SplitNode.cpp - Nodes of split patterns ----------------===//
#include "core/splits/SplitNode.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>

namespace GC {

namespace {

// Gives childrenOf something that outlives the call to return by reference for nodes without a
// child list.
const std::vector<SplitNodePtr> kNoChildren;

/// Whether \p target is \p from or lies below it. The walk keeps a visited
/// set: a node under two parents is met more than once.
bool reaches(const SplitNode* from, const SplitNode* target) {
  std::unordered_set<const SplitNode*> visited;
  std::vector<const SplitNode*> pending{from};
  while (!pending.empty()) {
    const SplitNode* node = pending.back();
    pending.pop_back();
    if (node == target)
      return true;
    if (!visited.insert(node).second)
      continue;
    for (const SplitNodePtr& child : childrenOf(*node))
      pending.push_back(child.get());
  }
  return false;
}

/// Appends \p child below \p parent. A child from which the parent can be
/// reached would make a cycle of shared pointers: the pattern would never be
/// freed and every walk over it would recurse without end.
void link(SplitNode& parent, std::vector<SplitNodePtr>& children, const SplitNodePtr& child) {
  // The search starts at the child, so adding a node to itself is refused as well. It runs before
  // any change, and a refused call leaves both nodes as they were.
  if (reaches(child.get(), &parent))
    throw std::runtime_error("SplitNode: adding this child would make a cycle");
  // A node added under two parents points back to the latest one only, and the climb to the root
  // for relative values follows that pointer.
  child->mParent = &parent;
  children.push_back(child);
}

} // namespace

SplitNode::~SplitNode() = default;

CSplitNode::~CSplitNode() = default;

void CSplitNode::addChild(const SplitNodePtr& child) {
  link(*this, mChildren, child);
}

// Neither the children nor the remainder leaves are taken over. The copy is a childless snapshot
// of the value and the layout state, which is what a remainder leaf needs after the earlier passes
// have set its length.
SSplitNode::SSplitNode(const SSplitNode& source)
    : SplitNode(source), mConstraint(source.mConstraint), mRepeat(source.mRepeat),
      mValue2Function(source.mValue2Function), mValue2(source.mValue2), mSpace(source.mSpace), mValue(source.mValue),
      mUsedSpace(source.mUsedSpace), mSizeSet(source.mSizeSet), mRepetitions(source.mRepetitions),
      mFloatingSpace(source.mFloatingSpace), mRatioSpace(source.mRatioSpace), mRepetitionCap(source.mRepetitionCap) {}

SSplitNode::~SSplitNode() = default;

void SSplitNode::evaluate(Processor& processor) {
  SRTracker* tracker = processor.mSRTracker.get();
  SRTrackerNode* before = nullptr;
  if (tracker) {
    // The position is restored at the end, so that siblings are pushed from the same place and not
    // below each other.
    before = tracker->mCurrent;
    tracker->pushNode(mRepeat ? SRTracker::KIND_REPEAT : SRTracker::KIND_OPERATION);
  }
  // The node's own value function runs before those of its children, which fixes the order of
  // calls into the processor.
  evaluateValue(processor);
  for (const SplitNodePtr& child : mChildren)
    if (auto* sized = child->asSized())
      sized->evaluate(processor);
  if (tracker) {
    // Each child has put mCurrent back by now, so it no longer points into the children's nodes.
    mTrackerNode = tracker->mCurrent;
    tracker->mCurrent = before;
  } else {
    // Clears the pointer from an earlier evaluation that ran with tracking.
    mTrackerNode = nullptr;
  }
  // Every evaluation ends with clean layout state, so the same pattern can be laid out again
  // without old sums adding up.
  resetLayoutState();
}

void SSplitNode::evaluateValue(Processor& processor) {
  double value = mValueConstant;
  // The value -1 means that no function is set and the constant applies.
  if (mValueFunction != -1) {
    if (!processor.mFrameStack.empty())
      processor.mOperandStack.pushFrameArguments(*processor.mFrameStack.back());
    value = processor.callFloatFunction(mValueFunction);
  }
  value = processor.checkFloatValue(value, -1, false);
  // With float checks off NaN passes the check unchanged and would reach
  // every pass and the cut positions: such a part is emptied instead.
  mValue = std::isfinite(value) ? value : 0.0;
  const int64_t width =
      processor.mDerivationContext ? processor.mDerivationContext->mSettings.maxDerivationWidth : int64_t{100000};
  // The cap is at least 1 even for a zero or negative width, so pass 2 can still go from no
  // repetition to one. Without a derivation context it is 100001.
  mRepetitionCap = std::max<int64_t>(width, 0) + 1;
}

void SSplitNode::resetLayoutState() {
  mSpace = mUsedSpace = mFloatingSpace = mRatioSpace = 0.0;
  // One repetition is the neutral count: leaves and plain nodes yield their records once, and the
  // length sums are multiplied by it.
  mRepetitions = 1;
  mSizeSet = false;
  mRemainderLeaves.clear();
}

namespace {

/// Appends \p leaf's record and, with tracking, the shape and tracker node
/// its part is derived with. \p unroll: the part is a further repetition,
/// whose tracker node is unrolled from the leaf's.
void appendRecord(const SSplitNode& leaf, std::vector<SplitLeafRecord>& records, SplitTracking* tracking,
                  SRTrackerNode* current, bool unroll) {
  records.push_back({leaf.mSpace, leaf.mOpSeq, leaf.mValue2, leaf.mValue2Function});
  if (!tracking)
    return;
  // Shapes and tracker nodes grow in step with the records, so an index means the same part in all
  // three lists as long as tracking is on throughout.
  tracking->mShapes.push_back(tracking->mCurrentShape);
  if (!unroll) {
    tracking->mTrackerNodes.push_back(leaf.mTrackerNode);
    return;
  }
  SRTracker& tracker = *tracking->mTracker;
  SRTrackerNode* const before = tracker.mCurrent;
  // A remainder leaf is unrolled below its group's tracker node instead of the current position;
  // mCurrent is put back afterwards.
  if (current)
    tracker.mCurrent = current;
  tracker.unrollRepeat(leaf.mTrackerNode, false);
  tracking->mTrackerNodes.push_back(tracker.mCurrent);
  tracker.mCurrent = before;
}

// Expects values that are not negative. The test subtracts from the maximum, so it cannot overflow
// itself.
int64_t saturatingAdd(int64_t a, int64_t b) {
  return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
  // Zero is handled first because the test below divides by b.
  if (a == 0 || b == 0)
    return 0;
  return a > std::numeric_limits<int64_t>::max() / b ? std::numeric_limits<int64_t>::max() : a * b;
}

} // namespace

// Remainder leaves come after all whole repetitions, matching their place at the end of the
// group's length.
void SSplitNode::collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  collectRepetitions(records, tracking);
  if (mRemainderLeaves.empty())
    return;
  if (tracking)
    discardUnusedRepetitionNodes(*tracking);
  for (const std::unique_ptr<SSplitNode>& leaf : mRemainderLeaves)
    appendRecord(*leaf, records, tracking, mTrackerNode, tracking != nullptr);
}

void SSplitNode::collectRepetitions(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  for (int32_t i = 0; i < mRepetitions; ++i) {
    // The first repetition uses the tracker nodes made by evaluate, while later ones need unrolled
    // nodes. A depth count is used because repeat groups nest: a leaf in the first inner round may
    // still be in a later outer one.
    if (tracking && i > 0)
      ++tracking->mRepeatDepth;
    for (const SplitNodePtr& child : mChildren)
      if (auto* sized = child->asSized())
        sized->collectLeaves(records, tracking);
    if (tracking && i > 0)
      --tracking->mRepeatDepth;
  }
}

// With zero repetitions no round uses the tracker nodes made for the children, and only remainder
// leaves follow. At most one node per child is taken off the end and handed to mDiscarded.
void SSplitNode::discardUnusedRepetitionNodes(SplitTracking& tracking) {
  if (!mRepeat || mRepetitions != 0 || !mTrackerNode)
    return;
  SRTracker& tracker = *tracking.mTracker;
  SRTrackerNode* const before = tracker.mCurrent;
  tracker.mCurrent = mTrackerNode;
  for (std::size_t k = 0; k < mChildren.size() && !mTrackerNode->mChildren.empty(); ++k) {
    SRTrackerNode* last = mTrackerNode->mChildren.back();
    mTrackerNode->mChildren.pop_back();
    if (last)
      tracker.mDiscarded.push_back(last);
  }
  tracker.mCurrent = before;
}

void SSplitNode::collectLeafRepetitions(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  // The leaf's own tracker node serves just its first record outside any further repetition; all
  // others are unrolled from it.
  for (int32_t i = 0; i < mRepetitions; ++i)
    appendRecord(*this, records, tracking, nullptr, tracking && (tracking->mRepeatDepth != 0 || i > 0));
}

void SNLeaf::collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  collectLeafRepetitions(records, tracking);
}

// Predicts how many records collectLeaves will append without building them: 3 repetitions of 2
// leaves plus 1 remainder leaf give 7. Nested counts multiply quickly, so the result sticks at the
// int64 maximum instead of wrapping.
int64_t SSplitNode::countRecords() const {
  int64_t perRepetition = 0;
  for (const SplitNodePtr& child : mChildren)
    if (const auto* sized = std::as_const(*child).asSized())
      perRepetition = saturatingAdd(perRepetition, sized->countRecords());
  return saturatingAdd(saturatingMultiply(std::max(mRepetitions, 0), perRepetition),
                       static_cast<int64_t>(mRemainderLeaves.size()));
}

int64_t SNLeaf::countRecords() const {
  return std::max(mRepetitions, 0);
}

// The stream is switched back to decimal after the address, or the numbers that follow would print
// in hexadecimal. A negative indent counts as zero.
void SSplitNode::print(std::ostream& out, int32_t indent) const {
  out << std::string(static_cast<std::size_t>(std::max(indent, 0)), ' ')
      << (dynamic_cast<const SNLeaf*>(this) ? "SNLeaf at 0x" : "SSplitNode at 0x") << std::hex
      << reinterpret_cast<std::uintptr_t>(this) << std::dec << ",  constraint = " << mConstraint
      << ", repeat = " << (mRepeat ? 1 : 0) << ", repetitions = " << mRepetitions << ", opSeq = " << mOpSeq
      << ", mValue = " << mValue << ", mSpace = " << mSpace << ", mUsedSpace = " << mUsedSpace
      << ", mFloatingSpace = " << mFloatingSpace << ", mSizeSet = " << (mSizeSet ? 1 : 0) << ", mRemainderLeaves("
      << mRemainderLeaves.size() << ")\n";
  if (!dynamic_cast<const SNLeaf*>(this))
    for (const SplitNodePtr& child : mChildren)
      if (const auto* sized = std::as_const(*child).asSized())
        sized->print(out, indent + 3);
  out.flush();
}

void SNLeaf::print(std::ostream& out, int32_t indent) const {
  SSplitNode::print(out, indent);
}

void SSplitNode::addChild(const SplitNodePtr& child) {
  link(*this, mChildren, child);
}

SNLeaf::~SNLeaf() = default;

// Lets a walk such as reaches cross both kinds of node with children. The reference points into
// the node itself, so adding a child while iterating over it can invalidate the iteration.
const std::vector<SplitNodePtr>& childrenOf(const SplitNode& node) {
  if (const auto* component = dynamic_cast<const CSplitNode*>(&node))
    return component->mChildren;
  if (const auto* sized = dynamic_cast<const SSplitNode*>(&node))
    return sized->mChildren;
  return kNoChildren;
}

} // namespace GC
