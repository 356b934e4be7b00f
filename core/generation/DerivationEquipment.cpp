//===- core/generation/DerivationEquipment.cpp - Commands of derivations --===//
#include "core/generation/DerivationEquipment.h"

#include "core/generation/ProcRunCmd.h"
#include "core/processor/ProcRunCache.h"
#include "core/processor/Processor.h"

#include "util/Prefetch.h"

namespace {

/// Commands ahead whose processors are asked for while one is released.
constexpr size_t kReleasePrefetchDistance = 8;

} // namespace

DerivationEquipment::DerivationEquipment(const std::shared_ptr<DerivationContext>& context, bool readTracking,
                                         bool trackAttributeAccessLocations, InlineContext* inlineContext,
                                         uint64_t commandCount, uint64_t cacheCount) {
  mCommands.reserve(commandCount);
  for (uint64_t i = 0; i < commandCount; ++i) {
    mCommands.push_back(std::make_unique<ProcRunCmd>(
        std::make_unique<Processor>(context, readTracking, trackAttributeAccessLocations, inlineContext)));
    pool.push_back(mCommands.back().get());
  }
  // Each thread runs rules on a processor of its own (see ProcRunCmd).
  mCaches.reserve(cacheCount);
  for (uint64_t i = 0; i < cacheCount; ++i) {
    mCaches.push_back(std::make_unique<ProcRunCache>());
    mCaches.back()->mProcessor =
        std::make_unique<Processor>(context, readTracking, trackAttributeAccessLocations, inlineContext);
    cacheList.push_back(mCaches.back().get());
  }
}

/// The processors were last used on the workers' cores, and releasing one
/// waits for its fields there: the ones a few places on are asked for
/// meanwhile.
DerivationEquipment::~DerivationEquipment() {
  for (size_t i = 0; i < mCommands.size(); ++i) {
    if (i + kReleasePrefetchDistance < mCommands.size())
      util::prefetchLinesForWrite(&mCommands[i + kReleasePrefetchDistance]->getProcessor(), sizeof(Processor));
    if (i + 2 * kReleasePrefetchDistance < mCommands.size())
      __builtin_prefetch(mCommands[i + 2 * kReleasePrefetchDistance].get(), 1);
    mCommands[i].reset();
  }
}

void DerivationEquipment::bind(const std::shared_ptr<DerivationContext>& context, bool readTracking,
                               bool trackAttributeAccessLocations) {
  for (const auto& command : mCommands)
    command->getProcessor().bindContext(context, readTracking, trackAttributeAccessLocations);
  for (const auto& cache : mCaches) {
    cache->mProcessor->bindContext(context, readTracking, trackAttributeAccessLocations);
    cache->forgetTree();
  }
  // A derivation left by an exception may not have given every command
  // back; the next one starts from all of them, in the order new equipment
  // hands them out.
  pool.clear();
  for (const auto& command : mCommands) {
    command->mShape = nullptr;
    command->setWatch(nullptr);
    pool.push_back(command.get());
  }
  batch.clear();
}

void DerivationEquipment::unbind() {
  for (const auto& command : mCommands)
    command->getProcessor().releaseContext();
  for (const auto& cache : mCaches)
    cache->mProcessor->releaseContext();
  setWatch(nullptr);
}

std::vector<Processor*> DerivationEquipment::processors() const {
  std::vector<Processor*> all;
  all.reserve(mCommands.size() + mCaches.size());
  for (const auto& command : mCommands)
    all.push_back(&command->getProcessor());
  for (const auto& cache : mCaches)
    all.push_back(cache->mProcessor.get());
  return all;
}

void DerivationEquipment::setWatch(DerivationWatch* watch) {
  for (const auto& command : mCommands)
    command->setWatch(watch);
}
