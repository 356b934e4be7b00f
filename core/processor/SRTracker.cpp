//===- core/processor/SRTracker.cpp - Structure of a rule run -------------===//
#include "core/processor/SRTracker.h"

#include "core/processor/Processor.h"

#include <stdexcept>

SRTrackerNode* SRTracker::newRoot() {
  mNodes.push_back(std::make_unique<SRTrackerNode>());
  mRoot = mNodes.back().get();
  mCurrent = mRoot;
  return mRoot;
}

SRTrackerNode* SRTracker::pushNode(int32_t kind) {
  if (mCurrent == nullptr)
    newRoot();
  mCurrent->mClosed = 1;
  mNodes.push_back(std::make_unique<SRTrackerNode>());
  SRTrackerNode* node = mNodes.back().get();
  node->mKind = kind;
  node->mParent = mCurrent;
  mCurrent->mChildren.push_back(node);
  mCurrent = node;
  if (mSuppressionDepth == 0)
    applyLocalEdits(node);
  return node;
}

void SRTracker::registerShape(uint64_t index, int32_t deleted) {
  if (mShapes.size() <= index)
    mShapes.resize(index + 1);
  mShapes[index] = ShapeEntry{index, deleted, mCurrent};
}

void SRTracker::recordAttributeAccess(const GC::StringPtr& name, int32_t kind) {
  if (mCurrent == nullptr || mCurrent->mClosed != 0)
    pushNode(1);
  if (mRecording)
    mCurrent->mAccesses.emplace_back(name, kind);
}

void SRTracker::applyLocalEdits(SRTrackerNode*) {
  if (mProcessor == nullptr || mProcessor->mDerivationMode != 1)
    return;
  throw std::runtime_error("not implemented: SRTracker local edits");
}

void SRTracker::clear() {
  mShapes.clear();
  mNodes.clear();
  mRoot = nullptr;
  mCurrent = nullptr;
  mSuppressionDepth = 0;
  mAppliedRounds = 0;
}
