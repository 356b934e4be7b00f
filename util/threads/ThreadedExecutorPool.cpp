//===- util/threads/ThreadedExecutorPool.cpp - util::ThreadedExecutorPool -===//
#include "util/threads/ThreadedExecutorPool.h"

#include "util/threads/ThreadedExecutor.h"

namespace util {

// Moves executors between per-count stacks of idle ones and the raw pointers callers hold, with
// one mutex over the map and the creation counter. The constructor and destructor are defined here
// because the header only forward-declares ThreadedExecutor, and deleting the map's unique_ptrs
// needs the complete type.
ThreadedExecutorPool::ThreadedExecutorPool() = default;

ThreadedExecutorPool::~ThreadedExecutorPool() = default;

ThreadedExecutor* ThreadedExecutorPool::acquire(uint64_t workerCount) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = mIdle.find(workerCount);
  // A stack that was emptied stays in the map, so finding the key is not enough.
  if (it != mIdle.end() && !it->second.empty()) {
    ThreadedExecutor* executor = it->second.back().release();
    it->second.pop_back();
    return executor;
  }
  auto executor = std::make_unique<ThreadedExecutor>(workerCount);
  ++mCreated;
  return executor.release();
}

void ThreadedExecutorPool::release(ThreadedExecutor* executor) noexcept {
  std::unique_ptr<ThreadedExecutor> owned(executor);
  // A worker that ended on an exception would never take commands again.
  if (owned->hasFailedWorker())
    return;
  // Declared after owned, so the mutex is unlocked before owned deletes an executor that could not
  // be filed and joins its threads.
  std::lock_guard<std::mutex> lock(mMutex);
  try {
    mIdle[owned->getWorkerCount()].push_back(std::move(owned));
  } catch (...) {
    // Out of memory: the executor is deleted instead of kept.
  }
}

size_t ThreadedExecutorPool::getIdleCount(uint64_t workerCount) const {
  std::lock_guard<std::mutex> lock(mMutex);
  auto it = mIdle.find(workerCount);
  return it == mIdle.end() ? 0 : it->second.size();
}

size_t ThreadedExecutorPool::getCreatedCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCreated;
}

} // namespace util
