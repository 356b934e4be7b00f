//===- util/threads/ThreadedExecutor.h - Worker threads for commands ------===//
#ifndef VRD_UTIL_THREADS_THREADEDEXECUTOR_H
#define VRD_UTIL_THREADS_THREADEDEXECUTOR_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace util {

/// Runs batches of small commands on a fixed number of worker threads and
/// hands the finished commands back to the one thread that submits them.
/// With 0 workers every command runs on the submitting thread.
///
/// Submitting: execute() repeatedly until every command handed out has come
/// back. execute(), clear() and the destructor are called by one thread at a
/// time, never by a worker. Worker threads have stacks of
/// kWorkerThreadStackSize bytes.
class ThreadedExecutor {
public:
  /// Per-worker state that commands borrow; the submitter owns it and passes
  /// the caches, indexed by worker, with every batch.
  class ThreadCache {
  public:
    virtual ~ThreadCache() = default;
  };

  /// A unit of work; the submitter owns it, except that a worker deletes the
  /// commands of a batch that stops it (see run()).
  class Command {
  public:
    virtual ~Command() = default;
    /// Runs the command; false stops the worker that ran it, which then
    /// deletes every command of its batch that it has not handed back, run
    /// or not. Should not throw: a worker that meets an exception ends (see
    /// execute()).
    virtual bool run() = 0;

    /// The cache of the thread that runs the command, set before it runs;
    /// null when the submitter passed no cache for that worker.
    ThreadCache* getThreadCache() const { return mThreadCache; }
    /// True when the command came back in the batch of a worker that ended on
    /// an exception: it ran in part, in full or not at all.
    bool hasFailed() const { return mFailed; }

  private:
    friend class ThreadedExecutor;
    ThreadCache* mThreadCache = nullptr;
    bool mFailed = false;
  };

  /// Stops the worker that runs it.
  class ShutdownCmd final : public Command {
  public:
    bool run() override { return false; }
  };

  /// What the submitter does while execute() waits for workers, such as
  /// asking its host whether to go on. Called on the submitting thread with
  /// no lock of the executor held, each time getInterval() passed without a
  /// command coming back.
  class WaitPoll {
  public:
    virtual ~WaitPoll() = default;
    virtual std::chrono::steady_clock::duration getInterval() const = 0;
    virtual void poll() = 0;
  };

  /// Work of the submitter that can wait, done in short pieces while
  /// execute() would otherwise wait for workers: a piece at a time until
  /// what execute() waits for is back or nothing is left, so that the wait
  /// ends soon after it could. Called on the submitting thread with no lock
  /// of the executor held.
  class SideWork {
  public:
    virtual ~SideWork() = default;
    /// Does one piece of a few microseconds; false when nothing was left.
    virtual bool runPiece() = 0;
    /// Does a small piece on a worker, which calls it before each command
    /// it runs while the side work is set (the command not yet run or back,
    /// so the submitter is still inside its execute() loop). Called on
    /// several workers at once and concurrently with runPiece(); nothing by
    /// default.
    virtual void runWorkerPiece() {}
  };

  /// Seams for tests.
  struct TestHooks {
    /// Called before worker thread i is started; may throw as a failed start.
    std::function<void(uint64_t workerIndex)> beforeWorkerStart;
    /// May change the outstanding counts that a distribution reads.
    std::function<void(std::vector<uint64_t>& loads)> onLoadSnapshot;
  };

  /// Starts \p workerCount worker threads. Throws std::system_error when a
  /// thread cannot be started (the ones already started are stopped and
  /// joined first) and std::length_error for a count no vector can hold.
  explicit ThreadedExecutor(uint64_t workerCount);
  ThreadedExecutor(uint64_t workerCount, TestHooks hooks);
  /// Stops and joins the workers: each finishes the batch it runs, then
  /// takes its stop. Call it when every command has come back: a worker
  /// deletes the commands it takes in one batch with its stop, and never runs
  /// those behind the stop.
  ~ThreadedExecutor();
  ThreadedExecutor(const ThreadedExecutor&) = delete;
  ThreadedExecutor& operator=(const ThreadedExecutor&) = delete;

  uint64_t getWorkerCount() const { return mWorkerCount; }

  /// Hands the listed commands out, each with the cache of the worker that
  /// gets it (caches[i] for worker i; caches[0] on the calling thread), and,
  /// when that empties the list, waits until at least one command has
  /// finished. On return \p commands holds finished commands only, in the
  /// order the workers handed them back; every batch of one worker comes
  /// back whole (but see the awaited command below), in the order it ran.
  /// Without workers, and for a single command while all workers are idle,
  /// the commands run on the calling thread and stay in the list. Answers an
  /// empty list at once when nothing is out.
  ///
  /// Throws std::runtime_error "ThreadedExecutor: worker thread failed" once a
  /// worker has ended on an exception, and on every later call, after every
  /// other worker has handed its commands back: no thread touches a command
  /// of the submitter after that. \p commands then holds the commands that
  /// came back (those of the failed batch marked with hasFailed()) after the
  /// ones it was not asked to hand out; commands queued for the failed worker
  /// never come back. Such an executor is broken: the pool destroys it.
  void execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches);
  /// The same, calling \p waitPoll (may be null) while it waits.
  void execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches, WaitPoll* waitPoll);
  /// The same, for a submitter that can use nothing before \p awaited (a
  /// command handed out earlier or now, not yet collected; null: none) has
  /// finished: the wait ends only once it is back (or nothing is out), and
  /// its worker hands it back as soon as it has run, with the commands of
  /// its batch that ran before it; the rest of that batch follows later.
  /// Commands that come back meanwhile wait without waking the submitter.
  void execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches, WaitPoll* waitPoll,
               const Command* awaited);

  /// Hands the listed commands out as execute() does, without waiting for
  /// any to finish: on return \p commands holds the ones that ran on the
  /// calling thread (finished), else nothing. Lets the submitter keep its
  /// workers busy while it still has finished commands to look at. Throws
  /// as execute() does once a worker has failed.
  void handOut(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches);

  /// The side work that execute() does while it waits, and whose worker
  /// share the workers do before their commands, from now on; null: none.
  /// Set it only while no command is out; the submitter keeps it alive while
  /// it is set.
  void setSideWork(SideWork* work) { mSideWork.store(work, std::memory_order_release); }

  /// Deletes the finished commands nobody collected (left by an earlier
  /// failure); true when there were none.
  bool clear();

  /// True once a worker has ended on an exception.
  bool hasFailedWorker() const { return mWorkerFailed.load(); }

  /// True when nothing is handed out and no finished command waits to be
  /// collected: an execute() now gets back exactly what it hands out.
  bool isIdle() const;

private:
  class CommandQueue;
  struct Worker;

  void startWorkers(const TestHooks& hooks);
  void stopWorkers();
  void runWorker(Worker& worker);
  /// Hands \p count finished commands of \p worker back to the submitter.
  void handBack(Worker& worker, Command* const* first, size_t count, bool failed);
  void distribute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches);
  /// Wakes the sleeping workers whose wake-up distribute() left to other
  /// workers; called by every worker.
  void wakeRequestedWorkers();
  void takeFinished(std::vector<Command*>& commands, WaitPoll* waitPoll);
  [[noreturn]] void collectAfterFailure(std::vector<Command*>& commands);
  uint64_t outstandingOfLiveWorkers() const;

  std::vector<Command*> mBatchBuffer;
  std::vector<uint64_t> mLoadSnapshot;
  /// The workers that slept when distribute() gave them commands.
  std::vector<Worker*> mSleepers;
  /// How many workers' wake-ups distribute() left to other workers.
  std::atomic<uint64_t> mWakeRequests{0};
  bool mRunInline = true;
  std::vector<std::unique_ptr<Worker>> mWorkers;
  std::unique_ptr<CommandQueue> mDone;
  std::atomic<bool> mWorkerFailed{false};
  std::function<void(std::vector<uint64_t>&)> mOnLoadSnapshot;
  /// Read by workers as well; it changes only while no command is out.
  std::atomic<SideWork*> mSideWork{nullptr};
  uint64_t mWorkerCount;
};

} // namespace util

#endif // VRD_UTIL_THREADS_THREADEDEXECUTOR_H
