//===- core/processor/AttributeDependencyRecorder.cpp - Attribute reads ---===//
#include "core/processor/AttributeDependencyRecorder.h"

// Finishes a computed attribute by moving its reads into the dependency map, then notes it as a
// read of the enclosing computation.
void AttributeDependencyRecorder::clear() {
  mReads.clear();
  mRecords.clear();
  mDependencies.clear();
}

void AttributeDependencyRecorder::completeWrite(int32_t id) {
  if (!completesWrites())
    return;
  mDependencies[id] = std::move(mRecords.back().mIds);
  mRecords.pop_back();
  if (!mRecords.empty())
    mRecords.back().mIds.push_back(id);
}
