//===- util/threads/WorkerThread.h - Threads with a chosen stack size -----===//
#ifndef VRD_UTIL_THREADS_WORKERTHREAD_H
#define VRD_UTIL_THREADS_WORKERTHREAD_H

#include <cstddef>
#include <functional>

#include <pthread.h>

namespace util {

/// Stack size of the threads that run rule derivations: nested derivations
/// and compiled-function calls recurse in C++, and the default stack follows
/// the host's "ulimit -s" (as small as 1 MiB).
constexpr size_t kWorkerThreadStackSize = size_t{16} << 20;

/// An operating-system thread started with an explicit stack size, which
/// std::thread cannot set. Must be joined before it is destroyed; destroying
/// a thread that was started and not joined detaches it.
class WorkerThread {
public:
  /// Starts \p body on a new thread with a stack of \p stackSize bytes.
  /// Throws std::system_error when the thread cannot be started; \p body is
  /// then not run.
  WorkerThread(std::function<void()> body, size_t stackSize = kWorkerThreadStackSize);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  /// True until join() succeeded.
  bool joinable() const { return mJoinable; }
  /// Waits for the thread to end. Throws std::logic_error "boost thread:
  /// trying joining itself" when called on the thread itself, and
  /// std::logic_error when the thread was joined already.
  void join();

private:
  pthread_t mThread{};
  bool mJoinable = false;
};

} // namespace util

#endif // VRD_UTIL_THREADS_WORKERTHREAD_H
