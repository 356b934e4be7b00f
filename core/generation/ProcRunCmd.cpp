//===- core/generation/ProcRunCmd.cpp - One rule run on a worker ----------===//
#include "core/generation/ProcRunCmd.h"

#include "core/generation/DerivationWatch.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

ProcRunCmd::ProcRunCmd(std::unique_ptr<Processor> processor) : mProcessor(std::move(processor)) {}

ProcRunCmd::~ProcRunCmd() = default;

bool ProcRunCmd::run() {
  // Only the thread of the generate call may ask the host; runs on workers
  // are cancelled from there.
  mProcessor->setRunWatch(mWatch != nullptr && mWatch->isWatchingThread() ? mWatch : nullptr);
  // The caches handed to the executor are always ProcRunCaches.
  mProcessor->run(mShape, mShape->mRule, mShape->mRuleOwner, static_cast<ProcRunCache*>(getThreadCache()), 1);
  return true;
}
