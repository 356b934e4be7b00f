//===- core/generation/ProcRunCmd.cpp - One rule run on a worker ----------===//
#include "core/generation/ProcRunCmd.h"

#include "core/generation/DerivationWatch.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include <utility>

ProcRunCmd::ProcRunCmd(std::unique_ptr<Processor> processor) : mProcessor(std::move(processor)) {}

ProcRunCmd::~ProcRunCmd() {
  deleteMadeShapes();
}

void ProcRunCmd::deleteMadeShapes() noexcept {
  for (size_t i = 0; i < mMadeCount; ++i) {
    delete mMade[i];
    mMade[i] = nullptr;
  }
  finishPlainRun();
}

bool ProcRunCmd::run() {
  // Left over only when a merge failed half-way; nothing merges them now.
  deleteMadeShapes();
  // Every hand-out derives the shape from its seed again.
  mShape->mRandom.mState = mShape->mRandom.mSeed;
  // The caches handed to the executor are always ProcRunCaches.
  auto* cache = static_cast<ProcRunCache*>(getThreadCache());
  const bool onThreadProcessor = cache != nullptr && cache->mProcessor != nullptr;
  Processor& processor = onThreadProcessor ? *cache->mProcessor : *mProcessor;
  // Only the thread of the generate call may ask the host; runs on workers
  // are cancelled from there.
  processor.setRunWatch(mWatch != nullptr && mWatch->isWatchingThread() ? mWatch : nullptr);
  processor.run(mShape, mShape->mRule, mShape->mRuleOwner, cache, 1);
  takePlainRun(processor);
  // What a plain run made is here now. Anything else is merged from the
  // processor itself, so the command takes it along and leaves its own
  // (merged before this hand-out) to the thread.
  if (onThreadProcessor && !mPlainRun)
    std::swap(mProcessor, cache->mProcessor);
  return true;
}

void ProcRunCmd::takePlainRun(Processor& processor) {
  const size_t successors = processor.mSuccessors.size();
  const size_t stacked = processor.mShapeStack.size();
  // Anything beyond successors or a final form goes through the full merge,
  // and so do a sub-derivation's runs (the merge hands their draws on) and a
  // stack the merge reports as left over.
  const bool plain = processor.madeOnlyShapes() && processor.mBatch == nullptr && successors <= kMaxPlainShapes &&
                     (successors != 0 ? stacked <= 1 : stacked >= 1 && stacked <= 2);
  if (!plain)
    return;
  if (successors == 0) {
    mMade[0] = processor.mShapeStack.pop().release();
    mMadeCount = 1;
    mMadeFinalForm = true;
  } else {
    for (size_t i = 0; i < successors; ++i)
      mMade[i] = processor.mSuccessors[i].release();
    processor.mSuccessors.clear();
    mMadeCount = successors;
    mMadeFinalForm = false;
    // The shape is this run's until it comes back: its children's room is
    // made here rather than on the merging thread.
    mShape->reserveChildren(successors);
  }
  mPlainRun = true;
}
