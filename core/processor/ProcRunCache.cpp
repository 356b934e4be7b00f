//===- core/processor/ProcRunCache.cpp - Scratch state of one thread's runs ===//
#include "core/processor/ProcRunCache.h"

#include "core/processor/Processor.h"

#include "util/Triangulator.h"

// Sets up, empties between trees and fills on demand the scratch state that the runs of one thread
// share.
ProcRunCache::ProcRunCache() : mStatics(8) {
  mStatics.max_load_factor(1.0f);
}

// Defined here because the header only forward declares Processor and Triangulator, and unique_ptr
// needs the complete types to destroy them.
ProcRunCache::~ProcRunCache() = default;

void ProcRunCache::forgetTree() {
  mTextBuffer.clear();
  mScratchStack.clear();
  mStatics.clear();
  mMaterialEditCache.reset();
}

MaterialEditCache& ProcRunCache::getOrCreateMaterialEditCache() {
  if (mMaterialEditCache == nullptr)
    mMaterialEditCache = std::make_unique<MaterialEditCache>();
  return *mMaterialEditCache;
}

util::Triangulator& ProcRunCache::getOrCreateTriangulator() {
  if (mTriangulator == nullptr)
    mTriangulator = std::make_unique<util::Triangulator>();
  return *mTriangulator;
}
