//===- util/threads/ThreadedExecutorPool.h - Idle executors by size -------===//
#ifndef VRD_UTIL_THREADS_THREADEDEXECUTORPOOL_H
#define VRD_UTIL_THREADS_THREADEDEXECUTORPOOL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace util {

class ThreadedExecutor;

/// Keeps idle executors by their worker count, so that generate calls reuse
/// worker threads instead of starting new ones. Safe on any thread.
class ThreadedExecutorPool {
public:
  ThreadedExecutorPool();
  /// Deletes the idle executors. Executors handed out and not given back are
  /// their holders' to delete.
  ~ThreadedExecutorPool();
  ThreadedExecutorPool(const ThreadedExecutorPool&) = delete;
  ThreadedExecutorPool& operator=(const ThreadedExecutorPool&) = delete;

  /// An idle executor with exactly \p workerCount workers, or a new one. The
  /// caller holds it until release().
  ThreadedExecutor* acquire(uint64_t workerCount);
  /// Files \p executor (not null, from acquire) back as idle. Never throws:
  /// an executor that lost a worker, or that the pool cannot file (out of
  /// memory), is deleted, which joins its threads.
  void release(ThreadedExecutor* executor) noexcept;

  /// How many idle executors with \p workerCount workers the pool keeps.
  size_t getIdleCount(uint64_t workerCount) const;
  /// How many executors the pool has made so far.
  size_t getCreatedCount() const;

private:
  mutable std::mutex mMutex;
  std::map<uint64_t, std::vector<std::unique_ptr<ThreadedExecutor>>> mIdle;
  size_t mCreated = 0;
};

} // namespace util

#endif // VRD_UTIL_THREADS_THREADEDEXECUTORPOOL_H
