//===- core/generation/ShapeTreeGeneration.cpp - Deriving shape trees -----===//
#include "core/generation/ShapeTreeGeneration.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/RuleNames.h"
#include "core/derivation/SRData.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/DerivationEquipment.h"
#include "core/generation/DerivationWatch.h"
#include "core/generation/ProcRunCmd.h"
#include "core/processor/InlineContext.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/treeoccluders/IntraOcclusionBuild.h"

#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/LogFwd.h"
#include "vrdx/SRLError.h"
#include "vrdx/StatusException.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>

namespace {

/// Commands per worker in one batch; one more serves the submitting thread.
constexpr uint64_t kCommandsPerWorker = 20;
/// Every so many merged runs, the freed commands go out before the merge
/// goes on: workers whose whole batches came back together would otherwise
/// wait while every run of those batches is merged. Half a worker's share,
/// and more with many workers, so that the pieces each worker gets stay
/// worth a hand-off.
uint64_t handOutWhileMerging(uint64_t workers) {
  return std::max<uint64_t>(kCommandsPerWorker / 2, workers * 5 / 2);
}

/// With a single worker runs finish in hand-out order, and waking the merging
/// thread for each one keeps it polling while the worker works: it awaits
/// the run this many places further on instead, so that one wake-up brings
/// a piece of runs to merge.
constexpr uint64_t kAwaitAheadOfOneWorker = 8;

std::shared_ptr<vrdx::SRLError> driverError(int32_t methodId, std::wstring message) {
  auto error = std::make_shared<vrdx::SRLError>();
  error->level = vrd::SRLERROR_ERROR;
  error->methodId = methodId;
  error->pc = -1;
  error->message = std::move(message);
  return error;
}

template <typename Value>
std::vector<std::pair<vrdx::ReportText, Value>>
toReportEntries(const std::vector<std::pair<GC::StringPtr, Value>>& in) {
  std::vector<std::pair<vrdx::ReportText, Value>> out;
  out.reserve(in.size());
  for (const auto& entry : in)
    out.emplace_back(entry.first, entry.second);
  return out;
}

vrdx::StringReportEntries toStringReportEntries(const std::vector<std::pair<GC::StringPtr, GC::StringPtr>>& in) {
  vrdx::StringReportEntries out;
  out.reserve(in.size());
  for (const auto& entry : in)
    out.emplace_back(entry.first, entry.second);
  return out;
}

/// A failed run: logged with the processor's state, and the shape becomes a
/// leaf carrying the run's records plus the failure.
void mergeFailedRun(ShapeTree& tree, Shape* shape, const Processor& processor) {
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("ShapeTree::generate() : Processor.run() failed.");
  std::wostringstream dump;
  processor.dump(dump);
  dump << L"\n";
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("SPU Dump:\n%s") % dump.str();

  ShapeTree::ErrorList errors = processor.mErrors;
  errors.push_back(driverError(shape->getRuleCode(), L"Generation failed: '" + processor.mErrorText +
                                                         L"'. Adding shape to leaves. Error code: " +
                                                         std::to_wstring(processor.mError) + L"."));
  tree.setErrors(shape->mId, std::move(errors));
  tree.addLeaf(shape);
}

/// Enters what the run of \p shape made into the tree.
void mergeRun(ShapeTree& tree, Shape* shape, Processor& processor) {
  if (processor.mError != 0) {
    mergeFailedRun(tree, shape, processor);
    return;
  }
  if (processor.mUnknownRule) {
    tree.addLeaf(shape);
    return;
  }
  // A sub-derivation hands its draws on to the rule that started it.
  if (processor.mBatch != nullptr && shape == tree.getRoot())
    shape->mRandom.mState = processor.mShapeStack.top(false)->mRandom.mState;

  if (processor.mSuccessors.empty()) {
    // The final form of a shape whose rule made nothing further is its only
    // child and a leaf.
    std::unique_ptr<Shape> finalForm = processor.mShapeStack.pop();
    tree.addShape(shape, finalForm.get());
    tree.addLeaf(finalForm.release());
  } else {
    shape->reserveChildren(processor.mSuccessors.size());
    for (std::unique_ptr<Shape>& successor : processor.mSuccessors) {
      tree.addShape(shape, successor.get());
      tree.addPending(successor.release());
    }
    processor.mSuccessors.clear();
  }
  shape->mState = Shape::STATE_DERIVED;

  for (auto it = processor.mOccluderShapes.begin(); it != processor.mOccluderShapes.end(); ++it) {
    const ShapeTree::LabelText label = std::make_shared<const std::wstring>(it->first);
    for (std::unique_ptr<Shape>& copy : it.value()) {
      tree.addOccluderShape(shape, copy.get(), label);
      copy.release();
    }
  }
  processor.mOccluderShapes.clear();

  if (processor.mHasIntraOcclusionQuery) {
    tree.addOcclusionAsker(shape->mId);
    processor.mHasIntraOcclusionQuery = false;
  }
  if (SRTracker* tracker = processor.mSRTracker.get(); tracker != nullptr && tracker->hasRecords()) {
    if (tracker->mRecording)
      tree.setSRData(shape->mId, tracker->finish());
    tracker->clear();
  }
  if (processor.mAccessRecorder != nullptr) {
    for (int32_t id : processor.mAccessRecorder->mReads) {
      if (id != AttributeDependencyRecorder::NON_ATTRIBUTE)
        tree.addReadAttribute(id);
    }
  }
  if (processor.mShapeStack.size() > 1)
    throw util::RuntimeErrorST("Shape stack not empty after execution of rule '" +
                               util::toUTF8FromUTF16(formatRuleName(*shape)) + "', still contains " +
                               std::to_string(processor.mShapeStack.size()) + " elements!");

  if (!processor.mErrors.empty())
    tree.setErrors(shape->mId, processor.mErrors);
  if (!processor.mPrintText.empty())
    tree.setPrintOutput(shape->mId, processor.mPrintText);
  if (!processor.mBoolReports.empty())
    tree.setBoolReports(shape->mId, toReportEntries(processor.mBoolReports));
  if (!processor.mFloatReports.empty())
    tree.setFloatReports(shape->mId, toReportEntries(processor.mFloatReports));
  if (!processor.mStringReports.empty())
    tree.setStringReports(shape->mId, toStringReportEntries(processor.mStringReports));
}

/// Enters what a plain run made: its successors as pending shapes, or its
/// final form as its only child and a leaf.
void mergePlainRun(ShapeTree& tree, ProcRunCmd& command) {
  Shape* shape = command.mShape;
  const bool finalForm = command.madeFinalForm();
  for (size_t i = 0, count = command.getMadeShapeCount(); i < count; ++i) {
    Shape* made = command.getMadeShape(i);
    tree.addShape(shape, made);
    command.releaseMadeShape(i);
    if (finalForm)
      tree.addLeaf(made);
    else
      tree.addPending(made);
  }
  command.finishPlainRun();
  shape->mState = Shape::STATE_DERIVED;
}

/// Applies the depth and width limits after the run of \p shape was merged;
/// true when one of them stops the derivation.
bool exceedsLimits(ShapeTree& tree, Shape* shape, const EnvironmentSettings& settings, int32_t depthOffset) {
  bool exceeded = false;
  const int64_t levels = static_cast<int64_t>(tree.getShapesPerDepth().size());
  if (levels > int64_t{settings.maxDerivationDepth} - depthOffset) {
    tree.setErrors(shape->mId,
                   {driverError(-1, L"Maximum derivation depth reached (" +
                                        std::to_wstring(settings.maxDerivationDepth) + L"), aborting generate()!")});
    exceeded = true;
  }
  if (int64_t{tree.getMaxWidth()} > int64_t{settings.maxDerivationWidth}) {
    tree.setErrors(shape->mId,
                   {driverError(-1, L"Maximum derivation width reached (" +
                                        std::to_wstring(settings.maxDerivationWidth) + L"), aborting derivation!")});
    exceeded = true;
  }
  return exceeded;
}

/// A stopped derivation keeps its pending shapes as derived shapes without
/// children; those without a rule go.
void abandonPending(ShapeTree& tree) {
  while (Shape* shape = tree.popPending()) {
    if (shape->mRule != nullptr)
      shape->mState = Shape::STATE_DERIVED;
    else
      tree.deleteShape(shape);
  }
}

/// Collects every command still out, so that nothing runs on when the
/// derivation is left by an exception. Failures of the executor itself are
/// left to the one that is being passed on.
void drainCommands(util::ThreadedExecutor& executor, const ThreadCaches& caches,
                   std::vector<util::ThreadedExecutor::Command*>& batch, uint64_t outstanding, DerivationWatch* watch) {
  try {
    while (outstanding != 0) {
      batch.clear();
      // A stopped watch keeps asking the runs still out to cancel.
      executor.execute(batch, caches, watch);
      outstanding -= std::min<uint64_t>(outstanding, batch.size());
    }
  } catch (...) {
  }
  batch.clear();
}

} // namespace

bool generateTreeShapes(DerivationContext& context, util::ThreadedExecutor& executor, CommandPool& pool,
                        const ThreadCaches& caches, std::vector<util::ThreadedExecutor::Command*>& batch,
                        ShapeTree& tree, int32_t depthOffset, DerivationWatch* watch,
                        const HandOutObserver& afterHandOut) {
  const size_t poolSize = pool.size();
  const uint64_t handOutEvery = handOutWhileMerging(executor.getWorkerCount());
  bool stopped = false;
  uint64_t nextSequence = 0;
  uint64_t nextMerge = 0;
  uint64_t outstanding = 0;
  // Runs that came back, at their sequence number modulo the pool size:
  // fewer than that many hand-outs are ever unmerged, so no two share a slot.
  std::vector<ProcRunCmd*> reorder(poolSize, nullptr);
  // The command of each hand-out still to be merged, by the same slot.
  std::vector<ProcRunCmd*> handedOut(poolSize, nullptr);

  auto handOut = [&](Shape* shape) {
    ProcRunCmd* command = pool.front();
    pool.pop_front();
    command->mShape = shape;
    command->mSequence = nextSequence++;
    handedOut[command->mSequence % poolSize] = command;
    batch.push_back(command);
    ++outstanding;
  };
  // Hands the pending shapes out to the free commands, in list order.
  auto handOutPending = [&] {
    while (!pool.empty()) {
      Shape* shape = tree.popPending();
      if (shape == nullptr)
        break;
      if (shape->mRule != nullptr)
        handOut(shape);
      else
        tree.deleteShape(shape);
    }
  };
  auto keepFinished = [&] {
    outstanding -= batch.size();
    for (util::ThreadedExecutor::Command* finished : batch) {
      auto* command = static_cast<ProcRunCmd*>(finished);
      reorder[command->mSequence % poolSize] = command;
    }
    batch.clear();
  };

  const uint64_t awaitAhead = executor.getWorkerCount() == 1 ? kAwaitAheadOfOneWorker : 0;
  // The run to wait for: the next one in order, or with one worker the one
  // that many places further on while it is still out.
  auto awaitedRun = [&]() -> const ProcRunCmd* {
    const uint64_t last = nextSequence > nextMerge ? std::min(nextMerge + awaitAhead, nextSequence - 1) : nextMerge;
    for (uint64_t sequence = last; sequence > nextMerge; --sequence)
      if (reorder[sequence % poolSize] == nullptr)
        return handedOut[sequence % poolSize];
    return handedOut[nextMerge % poolSize];
  };

  batch.clear();
  handOut(tree.popPending());
  for (;;) {
    if (afterHandOut)
      afterHandOut(poolSize - pool.size());
    // Nothing merges before the next run in order: the awaited run's worker
    // is to hand it back as soon as it ran, and nothing else is to wake this
    // thread.
    executor.execute(batch, caches, watch, awaitedRun());
    keepFinished();
    if (watch != nullptr && watch->isStopped()) {
      // Nothing of a cancelled derivation is merged: the tree goes.
      drainCommands(executor, caches, batch, outstanding, watch);
      watch->throwStop();
    }

    try {
      uint64_t freed = 0;
      while (ProcRunCmd* command = reorder[nextMerge % poolSize]) {
        reorder[nextMerge % poolSize] = nullptr;
        ++nextMerge;
        if (command->isPlainRun())
          mergePlainRun(tree, *command);
        else
          mergeRun(tree, command->mShape, command->getProcessor());
        if (exceedsLimits(tree, command->mShape, context.mSettings, depthOffset))
          stopped = true;
        if (stopped)
          abandonPending(tree);
        command->mShape = nullptr;
        pool.push_back(command);
        if (++freed == handOutEvery && !stopped) {
          // Without waiting: the rest of what came back is merged while the
          // workers run these.
          freed = 0;
          handOutPending();
          if (!batch.empty()) {
            if (afterHandOut)
              afterHandOut(poolSize - pool.size());
            executor.handOut(batch, caches);
            // What ran on this thread is finished.
            keepFinished();
          }
        }
      }
    } catch (...) {
      // Workers may still be running rules on the tree's shapes. What is
      // still listed was never handed out, or came back.
      outstanding -= std::min<uint64_t>(outstanding, batch.size());
      batch.clear();
      drainCommands(executor, caches, batch, outstanding, watch);
      throw;
    }

    if (!stopped)
      handOutPending();
    if (pool.size() == poolSize)
      return !stopped;
  }
}

bool rederiveOcclusionAskers(util::ThreadedExecutor& executor, CommandPool& pool, const ThreadCaches& caches,
                             ShapeTree& tree, const OccluderEntrySwitch& switchEntries,
                             const std::vector<Shape*>& askers, DerivationWatch* watch,
                             const HandOutObserver& afterHandOut) {
  std::deque<Shape*> work;
  for (Shape* asker : askers) {
    work.insert(work.end(), asker->mChildren.begin(), asker->mChildren.end());
    asker->mChildren.clear();
  }
  std::vector<Shape*> descendants;
  while (!work.empty()) {
    Shape* shape = work.front();
    work.pop_front();
    work.insert(work.end(), shape->mChildren.begin(), shape->mChildren.end());
    descendants.push_back(shape);
  }
  tree.removeShapes(descendants);

  std::vector<util::ThreadedExecutor::Command*> batch;
  DerivationContext& context = *tree.getDerivationContext();
  for (Shape* asker : askers) {
    tree.clearRecords(asker->mId);
    tree.removeOccluderShapesOf(asker->mId);
    tree.addPending(asker);
    switchEntries(asker->mId, false);
    // The entries come back on also when the derivation throws: the
    // occluder stays in the context after the failed pass.
    struct EntriesBackOn {
      const OccluderEntrySwitch& mSwitch;
      int32_t mId;
      ~EntriesBackOn() { mSwitch(mId, true); }
    };
    bool complete = false;
    {
      const EntriesBackOn backOn{switchEntries, asker->mId};
      complete = generateTreeShapes(context, executor, pool, caches, batch, tree, 0, watch, afterHandOut);
    }
    if (!complete)
      return false;
  }
  return true;
}

std::unique_ptr<ShapeTree> generateShapeTree(util::ThreadedExecutor& executor,
                                             const std::shared_ptr<DerivationContext>& context,
                                             bool trackReadAttributes, bool trackAttributeAccessLocations,
                                             CancelQuery* cancelQuery, const HandOutObserver& afterHandOut,
                                             std::unique_ptr<DerivationEquipment>* keptEquipment) {
  if (context->mRootShape == nullptr || !context->mRootShape->mRuleAssigned)
    throw vrdx::StatusException(vrd::STATUS_UNKNOWN_RULE);
  const bool readTracking = trackReadAttributes || context->recordsDependencies();
  auto tree = std::make_unique<ShapeTree>(context);
  if (!executor.clear())
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
        "ThreadExecutor was not in a clear state! Check for previous errors!");

  const uint64_t workers = executor.getWorkerCount();
  const uint64_t commandCount = kCommandsPerWorker * workers + 1;
  const uint64_t cacheCount = std::max<uint64_t>(workers, 1);
  std::unique_ptr<DerivationEquipment> ownEquipment;
  std::unique_ptr<DerivationEquipment>& kept = keptEquipment != nullptr ? *keptEquipment : ownEquipment;
  if (kept != nullptr && kept->getCommandCount() == commandCount && kept->getCacheCount() == cacheCount)
    kept->bind(context, readTracking, trackAttributeAccessLocations);
  else
    kept = std::make_unique<DerivationEquipment>(context, readTracking, trackAttributeAccessLocations, nullptr,
                                                 commandCount, cacheCount);
  DerivationEquipment& equipment = *kept;
  // However the derivation ends, kept equipment holds nothing of this tree.
  struct Unbind {
    DerivationEquipment& equipment;
    ~Unbind() { equipment.unbind(); }
  } const unbind{equipment};
  std::unique_ptr<DerivationWatch> watch;
  if (cancelQuery != nullptr) {
    watch = std::make_unique<DerivationWatch>(*cancelQuery, equipment.processors());
    equipment.setWatch(watch.get());
  }
  const bool complete = generateTreeShapes(*context, executor, equipment.pool, equipment.cacheList, equipment.batch,
                                           *tree, 0, watch.get(), afterHandOut);
  if (complete && !tree->getOcclusionAskers().empty() && !context->mSettings.occlDisableIntra) {
    tree->keepTopmostOcclusionAskers();
    std::shared_ptr<IntraOccluder> occluder = createIntraOccluder(*tree);
    const std::vector<Shape*> askers = prepareIntraOcclusion(*tree, *occluder);
    context->mIntraOccluder = occluder;
    // Each asker is derived again without the entries its own shapes made.
    const OccluderEntrySwitch switchEntries = [&occluder](int32_t askerId, bool enabled) {
      if (enabled)
        occluder->enable(askerId);
      else
        occluder->disable(askerId);
    };
    rederiveOcclusionAskers(executor, equipment.pool, equipment.cacheList, *tree, switchEntries, askers, watch.get(),
                            afterHandOut);
  }
  tree->finishIds();
  return tree;
}

std::unique_ptr<ShapeTree> generateInlineShapeTree(util::ThreadedExecutor& executor,
                                                   const std::shared_ptr<DerivationContext>& context, bool readTracking,
                                                   Shape* outermostShape, int32_t inlineMode, Shape* startShape,
                                                   int32_t recursionLevel, int32_t depthOffset, Processor* caller) {
  readTracking = readTracking || context->recordsDependencies();
  auto tree = std::make_unique<ShapeTree>(context, startShape);
  InlineContext inlineContext(outermostShape, inlineMode, recursionLevel, depthOffset, caller);
  DerivationEquipment equipment(context, readTracking, false, &inlineContext, 1, 1);
  generateTreeShapes(*context, executor, equipment.pool, equipment.cacheList, equipment.batch, *tree, depthOffset);
  tree->finishIds();
  return tree;
}
