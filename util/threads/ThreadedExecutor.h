//===- util/threads/ThreadedExecutor.h - Worker threads for commands ------===//
#ifndef VRD_UTIL_THREADS_THREADEDEXECUTOR_H
#define VRD_UTIL_THREADS_THREADEDEXECUTOR_H

#include <cstdint>
#include <vector>

namespace util {

/// Runs batches of small commands on a fixed number of worker threads and
/// hands the finished commands back to the submitting thread. With 0 workers
/// every command runs on the submitting thread.
///
/// So far only the worker count exists: execute and clear throw
/// util::RuntimeErrorST "not implemented: ...".
class ThreadedExecutor {
public:
  /// A unit of work; the submitter owns it.
  class Command {
  public:
    virtual ~Command() = default;
    /// Runs the command; false stops the worker that ran it.
    virtual bool run() = 0;
  };

  /// Per-worker state that commands borrow; the submitter owns it.
  class ThreadCache {
  public:
    virtual ~ThreadCache() = default;
  };

  /// An executor with \p workerCount worker threads.
  explicit ThreadedExecutor(uint64_t workerCount);
  ~ThreadedExecutor();
  ThreadedExecutor(const ThreadedExecutor&) = delete;
  ThreadedExecutor& operator=(const ThreadedExecutor&) = delete;

  uint64_t getWorkerCount() const { return mWorkerCount; }

  /// Hands the commands out and waits for finished ones; on return
  /// \p commands holds finished commands only. Throws util::RuntimeErrorST
  /// "not implemented: util::ThreadedExecutor::execute".
  void execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches);

  /// Deletes the finished commands nobody collected; true when there were
  /// none. Throws util::RuntimeErrorST "not implemented:
  /// util::ThreadedExecutor::clear".
  bool clear();

private:
  uint64_t mWorkerCount;
};

} // namespace util

#endif // VRD_UTIL_THREADS_THREADEDEXECUTOR_H
