//===- core/shapeops/ShapeStackRows.cpp - Brackets and the empty successor ===//
//
// A rule's "[" and "]" compile to _$push() and _$pop(): the operations
// between them change a child copy on top of the stack, which the pop
// deletes, so the shape below is as it was. NIL() ends a branch with a
// successor that has no rule to run.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOpRow.h"

#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"

#include <iterator>
#include <memory>
#include <stdexcept>

namespace ShapeOps {

namespace {

void push(Processor& processor) {
  Shape& shape = *processor.mShapeStack.top(true);
  auto copy = std::make_unique<Shape>(shape, true);
  shape.updateTrackedVertices();
  GTNode::addChildNode(shape.mGTNode, *copy);
  processor.mShapeStack.push(std::move(copy));
  if (processor.mSRTracker)
    processor.mSRTracker->pushNode(SRTracker::KIND_PUSH);
}

/// Leaves the bracket the tracker's current node lies in: up past the push
/// node, then past attribute groups.
void leaveTrackedBracket(SRTracker& tracker) {
  SRTrackerNode* node = tracker.mCurrent;
  if (node == nullptr)
    return;
  node->mClosed = 1;
  while (node->mParent != nullptr) {
    const bool leftPush = node->mKind == SRTracker::KIND_PUSH;
    node = node->mParent;
    if (leftPush)
      break;
  }
  while (node->mParent != nullptr && node->mKind == SRTracker::KIND_ATTRIBUTE_GROUP)
    node = node->mParent;
  tracker.mCurrent = node;
}

void pop(Processor& processor) {
  processor.mShapeStack.top(true);
  // The bottom shape is the processor's own working copy of the rule's
  // shape: a damaged rule that pops more than it pushed fails the run
  // instead of deleting it.
  if (processor.mShapeStack.size() < 2)
    throw std::runtime_error("SPU: shape stack underflow.");
  processor.mShapeStack.pop();
  if (processor.mSRTracker)
    leaveTrackedBracket(*processor.mSRTracker);
}

void nil(Processor& processor) {
  Shape& shape = *processor.mShapeStack.top(true);
  auto successor = std::make_unique<Shape>(shape, true);
  shape.addRemovalTrackingLeaf(*successor);
  successor->setRule(nullptr, nullptr);
  processor.mSuccessors.push_back(std::move(successor));
  if (processor.mSRTracker) {
    if (processor.mSRTracker->mCurrent != nullptr)
      processor.mSRTracker->mCurrent->mClosed = 1;
    processor.mSRTracker->registerShape(processor.mSuccessors.size() - 1, 1);
  }
}

const ShapeOpRow kShapeStackRows[] = {
    VRD_SHAPE_OP_ROW("_$push", "", push(p)),
    VRD_SHAPE_OP_ROW("_$pop", "", pop(p)),
    VRD_SHAPE_OP_ROW("NIL", "", nil(p)),
};

} // namespace

void installShapeStackRows() {
  installRowTable(kShapeStackRows, std::size(kShapeStackRows));
}

} // namespace ShapeOps
