//===- core/splits/LocallyEditedSplit.cpp - Laying a pattern out -----------===//
//
// The one entry through which split-like operations lay a sized pattern out,
// and the locally edited copy it rewrites when the host edited parts below
// the current tracker node.
//
//===----------------------------------------------------------------------===//
#include "core/splits/LocallyEditedSplit.h"

#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace GC {

namespace {

/// Rewriting stops with an error after this many unrolling rounds.
constexpr int32_t kMaxRewriteIterations = 1000;

/// A copy of \p source that is no successor and continues its generator
/// where \p source stands.
std::unique_ptr<Shape> continuingCopy(Shape& source) {
  auto copy = std::make_unique<Shape>(source, false);
  copy->mRandom = source.mRandom;
  return copy;
}

/// A shape on the processor's stack for one scope; taken off and deleted
/// when the scope ends unless released. An exception that leaves shapes
/// above it leaves them all to the caller's unwinding.
class PushedShape {
public:
  PushedShape(Processor& processor, std::unique_ptr<Shape> shape) : mStack(processor.mShapeStack), mShape(shape.get()) {
    mStack.push(std::move(shape));
  }
  PushedShape(const PushedShape&) = delete;
  PushedShape& operator=(const PushedShape&) = delete;
  ~PushedShape() {
    if (mShape && !mStack.empty() && mStack.top(false) == mShape)
      (void)release();
  }
  Shape* get() const { return mShape; }
  /// Takes the shape off the stack and hands it back.
  std::unique_ptr<Shape> release() {
    std::unique_ptr<Shape> shape = mStack.pop();
    mShape = nullptr;
    return shape;
  }

private:
  ShapeStack& mStack;
  Shape* mShape;
};

SSplitNodeLE2* locallyEdited(const SplitNodePtr& node) {
  return static_cast<SSplitNodeLE2*>(node->asSized());
}

/// Pushes a continuing copy of the current shape as \p node's evaluation
/// shape.
void storeEvaluationShape(SSplitNodeLE2& node, Processor& processor) {
  node.mOwnedEvaluationShape.reset();
  std::unique_ptr<Shape> copy = continuingCopy(*processor.mShapeStack.top(true));
  node.mEvaluationShape = copy.get();
  processor.mShapeStack.push(std::move(copy));
}

/// Takes \p node's evaluation shape off the stack; the shape below goes on
/// with the generator where the evaluation left it.
void popEvaluationShape(SSplitNodeLE2& node, Processor& processor) {
  node.mOwnedEvaluationShape = processor.mShapeStack.pop();
  processor.mShapeStack.top(true)->mRandom = node.mOwnedEvaluationShape->mRandom;
}

/// Raises the tracker's suppression for one scope: the content of a repeat
/// is evaluated once for all its repetitions, so no edit may reach it.
class Suppressed {
public:
  explicit Suppressed(SRTracker& tracker) : mTracker(tracker) { ++mTracker.mSuppressionDepth; }
  Suppressed(const Suppressed&) = delete;
  Suppressed& operator=(const Suppressed&) = delete;
  ~Suppressed() { --mTracker.mSuppressionDepth; }

private:
  SRTracker& mTracker;
};

} // namespace

SSplitNodeLE2::~SSplitNodeLE2() = default;
SNLeafLE2::~SNLeafLE2() = default;

void SSplitNodeLE2::adopt(const std::shared_ptr<SSplitNodeLE2>& child) {
  child->mParent = this;
  mChildren.push_back(child);
}

std::shared_ptr<SSplitNodeLE2> convertToLocallyEdited(const SSplitNode& source) {
  std::shared_ptr<SSplitNodeLE2> node;
  if (dynamic_cast<const SNLeaf*>(&source))
    node = std::make_shared<SNLeafLE2>(source);
  else
    node = std::make_shared<SSplitNodeLE2>(source);
  for (const SplitNodePtr& child : source.mChildren)
    if (const SSplitNode* sized = std::as_const(*child).asSized())
      node->adopt(convertToLocallyEdited(*sized));
  return node;
}

std::shared_ptr<SSplitNodeLE2> wrapRepeatRoot(const std::shared_ptr<SSplitNodeLE2>& repeat) {
  auto wrapper = std::make_shared<SSplitNodeLE2>();
  wrapper->mValueFunction = -1;
  wrapper->mValueConstant = 1.0;
  wrapper->mOpSeq = -1;
  wrapper->mConstraint = SCALE_RATIO;
  wrapper->mRepeat = false;
  wrapper->mValue2Function = -1;
  wrapper->mValue2 = 0.0;
  wrapper->mIsWrapper = true;
  wrapper->adopt(repeat);
  repeat->mConstraint = SCALE_RATIO;
  return wrapper;
}

std::shared_ptr<SSplitNodeLE2> SSplitNodeLE2::clone() const {
  auto copy = std::make_shared<SSplitNodeLE2>(*this);
  for (const SplitNodePtr& child : mChildren)
    copy->adopt(locallyEdited(child)->clone());
  return copy;
}

std::shared_ptr<SSplitNodeLE2> SNLeafLE2::clone() const {
  return std::make_shared<SNLeafLE2>(*this);
}

void SSplitNodeLE2::evaluate(Processor& processor) {
  SRTracker& tracker = *processor.mSRTracker;
  // A repeat's evaluation shape is stored by its parent: the parts unrolled
  // from it run on the same shape.
  if (!mRepeat)
    storeEvaluationShape(*this, processor);
  SRTrackerNode* const saved = tracker.mCurrent;
  if (!mRepeat && !mIsWrapper)
    tracker.pushNode(SRTracker::KIND_OPERATION);
  evaluateValue(processor);
  Shape* const start = processor.mShapeStack.top(true);
  mTrackerNode = tracker.mCurrent;

  SSplitNodeLE2* open = nullptr; // the repeat whose evaluation shape is on top
  int32_t firstUnrolled = 0;
  for (std::size_t k = 0; k < mChildren.size(); ++k) {
    SSplitNodeLE2* child = locallyEdited(mChildren[k]);
    const auto unrolled = mUnrolledFrom.find(static_cast<int32_t>(k));
    const bool isUnrolled = unrolled != mUnrolledFrom.end();
    if (isUnrolled && !open) {
      open = unrolled->second;
      firstUnrolled = static_cast<int32_t>(k);
      storeEvaluationShape(*open, processor);
      tracker.pushNode(SRTracker::KIND_REPEAT);
    }
    if (child->mRepeat) {
      if (!open) {
        open = child;
        storeEvaluationShape(*open, processor);
        tracker.pushNode(SRTracker::KIND_REPEAT);
      }
      Suppressed suppressed(tracker);
      child->evaluate(processor);
    } else {
      child->evaluate(processor);
    }
    if (child->mRepeat) {
      popEvaluationShape(*open, processor);
      tracker.mCurrent = mTrackerNode;
      open = nullptr;
    }
    // Every unrolled repetition starts from the generator state the first
    // started from, as the repetitions of a repeat do. The unrolled parts
    // of a repeat stand in front of it as whole repetitions, counted from
    // the first of them.
    if (isUnrolled && open) {
      const auto width = static_cast<int32_t>(open->mChildren.size());
      if (width > 0 && (static_cast<int32_t>(k) - firstUnrolled) % width == width - 1)
        processor.mShapeStack.top(true)->mRandom = start->mRandom;
    }
  }
  if (!mRepeat)
    popEvaluationShape(*this, processor);
  tracker.mCurrent = saved;
  resetLayoutState();
}

void SSplitNodeLE2::clearEvaluationShapes() {
  mOwnedEvaluationShape.reset();
  mEvaluationShape = nullptr;
  mPartShapes.clear();
  for (const SplitNodePtr& child : mChildren)
    locallyEdited(child)->clearEvaluationShapes();
}

bool SSplitNodeLE2::rewrite(Processor& processor, DoneRepetitions& done) {
  SRTracker& tracker = *processor.mSRTracker;
  SRTrackerNode* const saved = tracker.mCurrent;
  tracker.mCurrent = mTrackerNode;
  if (!mRepeat) {
    for (const SplitNodePtr& child : mChildren)
      if (locallyEdited(child)->rewrite(processor, done))
        return true;
    tracker.mCurrent = saved;
    return false;
  }
  const auto width = static_cast<int64_t>(mChildren.size());
  std::set<int32_t>& unrolledHere = done[this];
  // Unrolling always takes every repetition up to the edited one, so the
  // parts in front of this repeat are the repetitions up to the largest
  // done index; counting only the edited ones would hide the edits of a
  // range or "*" on the later repetitions.
  const int64_t unrolledCount = unrolledHere.empty() ? 0 : int64_t{*unrolledHere.rbegin()} + 1;
  const int64_t parts =
      std::min<int64_t>((unrolledCount + std::max(mRepetitions, 0)) * width, std::numeric_limits<int32_t>::max());
  const std::set<int32_t> edited =
      width == 0 || !mTrackerNode ? std::set<int32_t>{} : tracker.getEditedRepetitions(static_cast<int32_t>(parts));
  std::map<int32_t, std::set<int32_t>> positionsByRepetition;
  for (int32_t part : edited)
    if (part >= 0)
      positionsByRepetition[static_cast<int32_t>(part / width)].insert(static_cast<int32_t>(part % width));

  int64_t previous = -1;
  for (const auto& [repetition, positions] : positionsByRepetition) {
    if (unrolledHere.count(repetition) != 0) {
      previous = repetition;
      continue;
    }
    const int64_t between = repetition - previous - 1;
    if (between > mRepetitions || (between == mRepetitions && mRemainderLeaves.empty()))
      break;
    std::vector<std::shared_ptr<SSplitNodeLE2>> fresh;
    fresh.reserve(static_cast<std::size_t>((between + 1) * width));
    for (int64_t r = 0; r < between; ++r)
      for (const SplitNodePtr& child : mChildren)
        fresh.push_back(locallyEdited(child)->clone());
    bool affected = false;
    for (int32_t k = 0; k < width; ++k) {
      std::shared_ptr<SSplitNodeLE2> part = locallyEdited(mChildren[static_cast<std::size_t>(k)])->clone();
      if (positions.count(k) != 0) {
        const int32_t appliedBefore = tracker.mAppliedRounds;
        PushedShape probe(processor, continuingCopy(*mEvaluationShape));
        std::vector<SRTrackerNode*> aside;
        aside.swap(mTrackerNode->mChildren);
        tracker.pushChildAt(static_cast<uint32_t>(repetition * width + k));
        if (part->mValueFunction != -1) {
          if (!processor.mFrameStack.empty())
            processor.mOperandStack.pushFrameArguments(*processor.mFrameStack.back());
          (void)processor.callFloatFunction(part->mValueFunction);
        }
        affected = affected || tracker.mAppliedRounds > appliedBefore;
        tracker.mCurrent = mTrackerNode;
        tracker.dropChildren();
        mTrackerNode->mChildren.swap(aside);
      }
      fresh.push_back(std::move(part));
    }
    if (!affected)
      continue;
    auto* parent = dynamic_cast<SSplitNodeLE2*>(mParent);
    if (!parent)
      throw std::runtime_error("rewriting locally edited repeat split: no parent!");
    parent->insertUnrolled(fresh, *this);
    unrolledHere.insert(repetition);
    mUnrolled = true;
    return true;
  }
  tracker.mCurrent = saved;
  return false;
}

void SSplitNodeLE2::insertUnrolled(const std::vector<std::shared_ptr<SSplitNodeLE2>>& parts, SSplitNodeLE2& repeat) {
  const auto at = std::find_if(mChildren.begin(), mChildren.end(),
                               [&](const SplitNodePtr& child) { return child.get() == &repeat; });
  if (at == mChildren.end())
    throw std::runtime_error("rewriting locally edited repeat split: no parent!");
  const auto position = static_cast<int32_t>(at - mChildren.begin());
  const auto count = static_cast<int32_t>(parts.size());
  // The keys follow the children they name: parts unrolled earlier from a
  // later repeat move back with it.
  std::map<int32_t, SSplitNodeLE2*> moved;
  for (const auto& [key, from] : mUnrolledFrom)
    moved[key >= position ? key + count : key] = from;
  mUnrolledFrom = std::move(moved);
  std::vector<SplitNodePtr> inserted;
  inserted.reserve(parts.size());
  for (const std::shared_ptr<SSplitNodeLE2>& part : parts) {
    part->mParent = this;
    inserted.push_back(part);
  }
  mChildren.insert(mChildren.begin() + position, inserted.begin(), inserted.end());
  for (int32_t j = 0; j < count; ++j)
    mUnrolledFrom[position + j] = &repeat;
}

void SSplitNodeLE2::finishUnrolled(Processor& processor) {
  if (mUnrolled && mRepeat && mRepetitions == 0 && mRemainderLeaves.empty()) {
    SRTracker& tracker = *processor.mSRTracker;
    SRTrackerNode* const saved = tracker.mCurrent;
    tracker.mCurrent = mTrackerNode;
    tracker.popChild();
    tracker.mCurrent = saved;
    return;
  }
  for (const SplitNodePtr& child : mChildren)
    locallyEdited(child)->finishUnrolled(processor);
}

void SSplitNodeLE2::collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  if (!tracking) {
    SSplitNode::collectLeaves(records, nullptr);
    return;
  }
  Shape* const before = tracking->mCurrentShape;
  if (mEvaluationShape)
    tracking->mCurrentShape = mEvaluationShape;
  collectRepetitions(records, tracking);
  if (!mRemainderLeaves.empty()) {
    discardUnusedRepetitionNodes(*tracking);
    SRTracker& tracker = *tracking->mTracker;
    for (const std::unique_ptr<SSplitNode>& leaf : mRemainderLeaves) {
      records.push_back({leaf->mSpace, leaf->mOpSeq, leaf->mValue2, leaf->mValue2Function});
      // The remainder part gets a shape of its own: its unrolled tracker
      // node applies the edits meant for it there.
      PushedShape part(*tracking->mProcessor, continuingCopy(*tracking->mCurrentShape));
      SRTrackerNode* const current = tracker.mCurrent;
      tracker.mCurrent = mTrackerNode;
      tracker.unrollRepeat(leaf->mTrackerNode, true);
      tracking->mTrackerNodes.push_back(tracker.mCurrent);
      tracker.mCurrent = current;
      Shape* const shape = part.get();
      mPartShapes.push_back(part.release());
      tracking->mShapes.push_back(shape);
    }
  }
  tracking->mCurrentShape = before;
}

void SNLeafLE2::collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) {
  Shape* const before = tracking ? tracking->mCurrentShape : nullptr;
  if (tracking && mEvaluationShape)
    tracking->mCurrentShape = mEvaluationShape;
  collectLeafRepetitions(records, tracking);
  if (tracking)
    tracking->mCurrentShape = before;
}

void SNLeafLE2::layout(int32_t pass) {
  layoutAsLeaf(pass);
}

double SNLeafLE2::fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest) {
  return appendClippedCopy(std::make_unique<SNLeafLE2>(*this), list, rest);
}

int64_t SNLeafLE2::countRecords() const {
  return std::max(mRepetitions, 0);
}

std::shared_ptr<SSplitNode> layoutSplitPattern(Processor& processor, SSplitNode& pattern, double extent) {
  SRTracker* tracker = processor.mSRTracker.get();
  bool edited = tracker && tracker->hasEditsBelow();
  if (edited) {
    for (const SplitNodePtr& child : pattern.mChildren)
      if (const SSplitNode* sized = child->asSized(); sized && sized->hasNestedRepeat(pattern.mRepeat)) {
        processor.reportWarning(
            L"Nested repeat with potential local edits detected that cannot be handled. Local edits ignored.");
        edited = false;
        break;
      }
  }
  if (!edited) {
    pattern.evaluate(processor);
    pattern.mConstraint = SCALE_ABS;
    pattern.mSpace = pattern.mValue = extent;
    pattern.mSizeSet = true;
    for (int32_t pass = 0; pass <= 6; ++pass)
      pattern.layout(pass);
    return nullptr;
  }

  SRTrackerNode* const saved = tracker->mCurrent;
  // Each round's nodes replace the last round's; nodes that were there
  // before the split stay, so the split's node keeps its index.
  const std::size_t keptChildren = saved ? saved->mChildren.size() : 0;
  const std::size_t depth = processor.mShapeStack.size();
  const int32_t suppression = tracker->mSuppressionDepth;
  std::shared_ptr<SSplitNodeLE2> copy = convertToLocallyEdited(pattern);
  std::shared_ptr<SSplitNodeLE2> wrapped = copy->mRepeat ? copy : nullptr;
  std::shared_ptr<SSplitNodeLE2> root = wrapped ? wrapRepeatRoot(copy) : copy;
  DoneRepetitions done;
  try {
    Shape* const current = processor.mShapeStack.top(true);
    int32_t iterations = 0;
    std::unique_ptr<PushedShape> round;
    for (;;) {
      round = std::make_unique<PushedShape>(processor, continuingCopy(*current));
      tracker->mCurrent = saved;
      if (saved)
        for (std::size_t k = saved->mChildren.size(); k > keptChildren; --k)
          tracker->popChild();
      root->clearEvaluationShapes();
      root->evaluate(processor);
      // A root's own value means nothing (the plain path overwrites it);
      // as the wrapper's only RATIO child the repeat takes the whole length
      // whatever positive value it has, but a 0 would empty it.
      if (wrapped)
        wrapped->mValue = 1.0;
      root->mConstraint = SCALE_ABS;
      root->mValue = extent;
      root->mSizeSet = true;
      root->mSpace = extent;
      for (int32_t pass = 0; pass <= 6; ++pass)
        root->layout(pass);
      tracker->mCurrent = saved;
      if (!root->rewrite(processor, done))
        break;
      round.reset();
      if (++iterations >= kMaxRewriteIterations)
        throw std::runtime_error("resolving locally edited repeat split failed, too many iterations!");
    }
    const std::unique_ptr<Shape> last = round->release();
    current->mRandom = last->mRandom;
    tracker->mCurrent = saved;
    if (iterations > 0)
      root->finishUnrolled(processor);
  } catch (...) {
    while (processor.mShapeStack.size() > depth)
      (void)processor.mShapeStack.pop();
    tracker->mCurrent = saved;
    tracker->mSuppressionDepth = suppression;
    throw;
  }
  return root;
}

bool SSplitNode::hasNestedRepeat(bool insideRepeat) const {
  if (insideRepeat && mRepeat)
    return true;
  for (const SplitNodePtr& child : mChildren)
    if (const SSplitNode* sized = child->asSized(); sized && sized->hasNestedRepeat(insideRepeat || mRepeat))
      return true;
  return false;
}

} // namespace GC
