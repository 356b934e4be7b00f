//===- codecs/unreal/ExecuteOnThread.h - The plug-in's one worker thread --===//
//
// Every call into the Datasmith layer that touches its object system runs on
// this one thread, one task at a time and in submission order, while the
// caller waits for its own task.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_EXECUTEONTHREAD_H
#define VRD_CODECS_UNREAL_EXECUTEONTHREAD_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace unreal {

class ExecuteOnThread {
public:
  /// A task answers true to keep the worker running, false to end it.
  using Task = std::function<bool()>;

  /// Starts the worker. Throws std::system_error when the thread cannot be
  /// started; nothing runs then.
  ExecuteOnThread();
  /// shutdown() unless it ran; destroying the object on its own worker ends
  /// the process, as destroying a running std::thread does.
  ~ExecuteOnThread();
  ExecuteOnThread(const ExecuteOnThread&) = delete;
  ExecuteOnThread& operator=(const ExecuteOnThread&) = delete;

  /// Runs \p f on the worker and returns once it has run; results travel
  /// through what \p f captures. An exception of \p f is rethrown here, and
  /// the worker goes on with the next task. Throws std::logic_error after
  /// shutdown() and when called on the worker itself (the call could never
  /// return).
  template <typename F> void run(F&& f) {
    post([&f]() {
      std::forward<F>(f)();
      return true;
    });
  }

  /// Runs the stop task, then joins the worker; later calls only join.
  /// Runs queued before the stop task still run; later ones are refused.
  /// Throws std::system_error (resource_deadlock_would_occur) on the worker
  /// itself, before anything is queued.
  void shutdown();

  /// The worker's id, also after it has ended.
  std::thread::id workerId() const { return mWorkerId; }

private:
  struct Entry {
    Task task;
    bool done = false; // guarded by mCallMutex
    std::exception_ptr error;
  };

  /// Queues \p task and waits for it under the call protocol.
  void post(Task task);
  /// Queues \p task and waits for it; \p call holds mCallMutex.
  void queueAndWait(std::unique_lock<std::mutex>& call, Task task);
  void loop() noexcept;
  /// Whether the caller is the running worker.
  bool onWorker() const { return !mWorkerEnded.load() && std::this_thread::get_id() == mWorkerId; }

  std::deque<Entry*> mTasks;
  std::mutex mQueueMutex;
  std::condition_variable mTaskAvailable;
  // Held by a caller from before it queues until it waits, and by the worker
  // while a task runs, so no completion passes unseen.
  std::mutex mCallMutex;
  std::condition_variable mDone;
  bool mStopQueued = false; // guarded by mCallMutex
  std::mutex mJoinMutex;
  // Set once, before any caller can see the object.
  std::thread::id mWorkerId;
  // Set by the worker as it ends: afterwards a new thread may carry its id.
  std::atomic<bool> mWorkerEnded{false};
  std::thread mThread;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_EXECUTEONTHREAD_H
