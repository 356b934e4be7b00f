//===- util/threads/ThreadedExecutor.cpp - util::ThreadedExecutor ---------===//
#include "util/threads/ThreadedExecutor.h"

#include "util/threads/WorkerThread.h"

#include "util/console/StandardError.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace util {

namespace {

/// The longest a thread that expects work soon polls before it sleeps.
/// Batches follow each other within microseconds while a derivation runs on
/// idle cores; a sleep and the wake-up call that ends it cost more than that,
/// on both threads.
constexpr std::chrono::nanoseconds kLongestPoll = std::chrono::microseconds(40);
/// The shortest: on a loaded machine the other side is often descheduled,
/// hand-offs take far longer than any poll, and polling only uses up the time
/// slices that the threads doing the work need.
constexpr std::chrono::nanoseconds kShortestPoll = std::chrono::microseconds(2);

inline void relaxCpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

/// Polls \p ready until \p deadline; true as soon as it answers true. Only a
/// hint: callers check again under their lock.
template <typename Ready> bool spinUntil(Ready ready, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready())
        return true;
      relaxCpu();
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}

} // namespace

/// Commands waiting for one thread. Its condition variable wakes the one
/// thread that takes from it: the worker on its input queue, the submitter on
/// the done queue. The taker polls a little before it sleeps, and the
/// condition variable is signalled only when it really sleeps; the one who
/// signals may be another thread than the one who appended. How long it
/// polls follows how long its recent waits took: doubled after a wait that
/// a poll of the longest length would have ended, halved after a longer one.
class ThreadedExecutor::CommandQueue {
public:
  void append(Command* const* first, size_t count) {
    if (appendWithoutWaking(first, count))
      wakeSleepingTaker();
  }

  /// Appends without waking the taker; true when the taker sleeps: then it
  /// stays asleep until wakeSleepingTaker() is called, on any thread.
  bool appendWithoutWaking(Command* const* first, size_t count) {
    std::lock_guard<std::mutex> lock(mMutex);
    mItems.insert(mItems.end(), first, first + count);
    mHasItems.store(true, std::memory_order_release);
    return mSleeping;
  }

  /// Wakes a taker that appendWithoutWaking() found asleep. Takes no lock:
  /// the taker slept under the lock, so it is either still waiting or has
  /// woken and seen the commands.
  void wakeSleepingTaker() { mReady.notify_one(); }

  /// Wakes the taker if it sleeps now; checked under the lock, so a taker
  /// about to sleep is caught once it waits.
  void wakeTakerIfSleeping() {
    bool sleeping = false;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      sleeping = mSleeping;
    }
    if (sleeping)
      mReady.notify_one();
  }

  /// Waits until the queue is not empty, then moves everything into \p out.
  /// Calls \p beforeSleep (under the queue's lock; it must take no other
  /// queue's lock) each time before the taker sleeps.
  template <typename BeforeSleep> void takeAll(std::vector<Command*>& out, BeforeSleep beforeSleep) {
    const auto start = poll([this] { return hasItems(); });
    std::unique_lock<std::mutex> lock(mMutex);
    while (mItems.empty()) {
      beforeSleep();
      sleep(lock);
    }
    moveAllTo(out);
    adaptPoll(start);
  }

  /// Appends \p count finished commands of a worker and lowers the worker's
  /// outstanding count under the same lock, so a submitter that checks the
  /// counts under that lock never misses the wake-up. While the taker waits
  /// for an awaited command, a sleeping taker is woken only by the piece
  /// that brings it, by one after which \p nothingOut answers true (checked
  /// under the lock), or by a piece marked \p failed.
  template <typename NothingOut>
  void handBack(Command* const* first, size_t count, std::atomic<uint64_t>& outstanding, NothingOut nothingOut,
                bool failed) {
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mItems.insert(mItems.end(), first, first + count);
      mHasItems.store(!mItems.empty(), std::memory_order_release);
      outstanding.fetch_sub(count);
      const Command* awaited = mAwaited.load(std::memory_order_relaxed);
      const bool awaitedBack = awaited != nullptr && (mAwaitedBack.load(std::memory_order_relaxed) ||
                                                      std::find(first, first + count, awaited) != first + count);
      mAwaitedBack.store(awaitedBack, std::memory_order_relaxed);
      wake = mSleeping && (awaited == nullptr || awaitedBack || failed || nothingOut());
    }
    if (wake)
      mReady.notify_one();
  }

  /// Names the command the taker waits for next (null: any); see
  /// isAwaitedBack().
  void setAwaited(const Command* command) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAwaited.store(command, std::memory_order_relaxed);
    mAwaitedBack.store(command != nullptr && std::find(mItems.begin(), mItems.end(), command) != mItems.end(),
                       std::memory_order_relaxed);
  }

  /// The command the taker waits for; read by workers without the lock, as
  /// a hint to hand it back early.
  const Command* getAwaited() const { return mAwaited.load(std::memory_order_relaxed); }

  /// True when no command is awaited or the awaited one has come back;
  /// exact under the lock (in a takeAllWhen() predicate), a hint without.
  bool isAwaitedBack() const {
    return mAwaited.load(std::memory_order_relaxed) == nullptr || mAwaitedBack.load(std::memory_order_relaxed);
  }

  /// Waits until \p done answers true (checked under the lock), then moves
  /// everything into \p out.
  template <typename Predicate> void takeAllWhen(std::vector<Command*>& out, Predicate done) {
    const auto start = poll([&] { return done(!hasItems()); });
    std::unique_lock<std::mutex> lock(mMutex);
    while (!done(mItems.empty()))
      sleep(lock);
    moveAllTo(out);
    adaptPoll(start);
  }

  /// The same, but gives up after \p timeout; false then, with nothing
  /// moved.
  template <typename Predicate>
  bool takeAllWhenFor(std::vector<Command*>& out, Predicate done, std::chrono::steady_clock::duration timeout) {
    const auto start = poll([&] { return done(!hasItems()); });
    const auto deadline = start + timeout;
    std::unique_lock<std::mutex> lock(mMutex);
    while (!done(mItems.empty())) {
      if (!sleepUntil(lock, deadline) && !done(mItems.empty()))
        return false;
    }
    moveAllTo(out);
    adaptPoll(start);
    return true;
  }

  /// What \p done answers now, without the lock: only a hint.
  template <typename Predicate> bool answersNow(Predicate done) const { return done(!hasItems()); }

  bool empty() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mItems.empty();
  }

  /// Moves everything into \p out without waiting; false when it was empty.
  bool tryTakeAll(std::vector<Command*>& out) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mItems.empty())
      return false;
    moveAllTo(out);
    return true;
  }

private:
  bool hasItems() const { return mHasItems.load(std::memory_order_acquire); }

  /// Polls \p ready for the current polling time; answers when the wait
  /// began.
  template <typename Ready> std::chrono::steady_clock::time_point poll(Ready ready) {
    const auto start = std::chrono::steady_clock::now();
    spinUntil(ready, start + mPollTime);
    return start;
  }

  /// Lengthens the polling time after a wait that began at \p start and
  /// ended within the longest poll, shortens it after a longer one.
  void adaptPoll(std::chrono::steady_clock::time_point start) {
    if (std::chrono::steady_clock::now() - start <= kLongestPoll)
      mPollTime = std::min(mPollTime * 2, kLongestPoll);
    else
      mPollTime = std::max(mPollTime / 2, kShortestPoll);
  }

  void sleep(std::unique_lock<std::mutex>& lock) {
    mSleeping = true;
    mReady.wait(lock);
    mSleeping = false;
  }

  /// False when the deadline passed.
  bool sleepUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline) {
    mSleeping = true;
    const bool signalled = mReady.wait_until(lock, deadline) == std::cv_status::no_timeout;
    mSleeping = false;
    return signalled;
  }

  void moveAllTo(std::vector<Command*>& out) {
    out.insert(out.end(), mItems.begin(), mItems.end());
    mItems.clear();
    mHasItems.store(false, std::memory_order_release);
    mAwaited.store(nullptr, std::memory_order_relaxed);
    mAwaitedBack.store(false, std::memory_order_relaxed);
  }

  mutable std::mutex mMutex;
  std::condition_variable mReady;
  std::deque<Command*> mItems;
  /// mItems is not empty; read without the lock while polling.
  std::atomic<bool> mHasItems{false};
  /// The command the taker waits for, or null; written under mMutex, read
  /// without it by workers.
  std::atomic<const Command*> mAwaited{nullptr};
  /// The awaited command is in mItems; written under mMutex, read without
  /// it while polling.
  std::atomic<bool> mAwaitedBack{false};
  /// The taker waits on mReady (guarded by mMutex).
  bool mSleeping = false;
  /// How long the taker polls before it sleeps; only the taker uses it.
  std::chrono::nanoseconds mPollTime = kLongestPoll;
};

struct ThreadedExecutor::Worker {
  explicit Worker(uint64_t index) : mIndex(index) {}

  CommandQueue mInput;
  /// Set when this worker got commands while it slept and another worker is
  /// to wake it (see distribute()).
  std::atomic<bool> mWakeRequested{false};
  /// Commands handed to this worker and not yet back.
  std::atomic<uint64_t> mOutstanding{0};
  /// Set when the worker ended on an exception.
  std::atomic<bool> mFailed{false};
  std::unique_ptr<WorkerThread> mThread;
  uint64_t mIndex;
};

ThreadedExecutor::ThreadedExecutor(uint64_t workerCount) : ThreadedExecutor(workerCount, TestHooks()) {}

ThreadedExecutor::ThreadedExecutor(uint64_t workerCount, TestHooks hooks)
    : mDone(std::make_unique<CommandQueue>()), mOnLoadSnapshot(std::move(hooks.onLoadSnapshot)),
      mWorkerCount(workerCount) {
  if (workerCount > mWorkers.max_size())
    throw std::length_error("ThreadedExecutor: too many worker threads");
  mWorkers.reserve(workerCount);
  mLoadSnapshot.resize(workerCount);
  mSleepers.reserve(workerCount);
  startWorkers(hooks);
}

void ThreadedExecutor::startWorkers(const TestHooks& hooks) {
  try {
    for (uint64_t i = 0; i < mWorkerCount; ++i) {
      if (hooks.beforeWorkerStart)
        hooks.beforeWorkerStart(i);
      auto worker = std::make_unique<Worker>(i);
      Worker* w = worker.get();
      worker->mThread = std::make_unique<WorkerThread>([this, w] { runWorker(*w); });
      mWorkers.push_back(std::move(worker)); // reserved: cannot throw
    }
  } catch (...) {
    // The started workers wait on their queues; without this they would be
    // left blocked on queues that are about to be destroyed.
    try {
      stopWorkers();
    } catch (...) {
      writeStandardErrorLine("Exception in ThreadedExecutor::~ThreadedExecutor().");
    }
    throw;
  }
}

ThreadedExecutor::~ThreadedExecutor() {
  try {
    stopWorkers();
  } catch (...) {
    writeStandardErrorLine("Exception in ThreadedExecutor::~ThreadedExecutor().");
  }
}

void ThreadedExecutor::stopWorkers() {
  for (auto& worker : mWorkers) {
    if (!worker->mThread || !worker->mThread->joinable())
      continue;
    auto shutdown = std::make_unique<ShutdownCmd>();
    Command* command = shutdown.get();
    worker->mInput.append(&command, 1);
    shutdown.release(); // the worker deletes it when it runs it
    worker->mThread->join();
    // A worker that ended on an exception never takes its stop command.
    std::vector<Command*> left;
    if (worker->mInput.tryTakeAll(left) && std::find(left.begin(), left.end(), command) != left.end())
      delete command;
  }
  mWorkers.clear();
}

void ThreadedExecutor::runWorker(Worker& worker) {
  std::vector<Command*> batch;
  // The commands of the batch before this index were handed back already.
  size_t handedBack = 0;
  try {
    for (;;) {
      batch.clear();
      handedBack = 0;
      // Wake-ups left to this worker are done before it sleeps and as soon
      // as it has commands, before it runs them.
      worker.mInput.takeAll(batch, [this] { wakeRequestedWorkers(); });
      wakeRequestedWorkers();
      for (size_t i = 0; i < batch.size(); ++i) {
        // Before the command runs, while it is still out: the submitter
        // changes its side work only once every command is back.
        if (SideWork* work = mSideWork.load(std::memory_order_acquire))
          work->runWorkerPiece();
        if (!batch[i]->run()) {
          for (size_t k = handedBack; k < batch.size(); ++k)
            delete batch[k];
          return;
        }
        // The submitter waits for a command that ran here: it goes back now
        // with those that ran before it, rather than after the whole batch.
        const Command* awaited = mDone->getAwaited();
        Command* const* ran = batch.data() + handedBack;
        Command* const* end = batch.data() + i + 1;
        if (awaited != nullptr && i + 1 < batch.size() && std::find(ran, end, awaited) != end) {
          handBack(worker, ran, static_cast<size_t>(end - ran), false);
          handedBack = i + 1;
        }
      }
      handBack(worker, batch.data() + handedBack, batch.size() - handedBack, false);
    }
  } catch (...) {
    writeStandardErrorLine("Exception in worker thread, terminating.");
    // The rest of the batch goes back, marked, so that the submitter is not
    // left waiting for it and knows its commands did not run normally.
    for (size_t k = handedBack; k < batch.size(); ++k)
      batch[k]->mFailed = true;
    mWorkerFailed.store(true);
    // This worker counts as live until its batch is back: a submitter that
    // sees the failure waits for the live workers, and would otherwise throw
    // before the failed batch arrived.
    try {
      handBack(worker, batch.data() + handedBack, batch.size() - handedBack, true);
    } catch (...) {
      // Out of memory while handing back: the submitter still wakes on the
      // failure flag once the other workers are idle.
    }
    worker.mFailed.store(true);
  }
}

void ThreadedExecutor::handBack(Worker& worker, Command* const* first, size_t count, bool failed) {
  mDone->handBack(
      first, count, worker.mOutstanding, [this] { return outstandingOfLiveWorkers() == 0; }, failed);
}

void ThreadedExecutor::execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches) {
  execute(commands, caches, nullptr);
}

void ThreadedExecutor::execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches,
                               WaitPoll* waitPoll) {
  execute(commands, caches, waitPoll, nullptr);
}

void ThreadedExecutor::execute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches,
                               WaitPoll* waitPoll, const Command* awaited) {
  if (mWorkerFailed.load())
    collectAfterFailure(commands);
  // Named before the commands go out: a worker given the awaited command now
  // could otherwise run it before the name arrives and keep it until its
  // whole batch is done.
  mDone->setAwaited(awaited);
  if (!commands.empty())
    distribute(commands, caches);
  if (commands.empty())
    takeFinished(commands, waitPoll);
  if (mWorkerFailed.load())
    collectAfterFailure(commands);
}

void ThreadedExecutor::handOut(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches) {
  if (mWorkerFailed.load())
    collectAfterFailure(commands);
  if (!commands.empty())
    distribute(commands, caches);
}

void ThreadedExecutor::distribute(std::vector<Command*>& commands, const std::vector<ThreadCache*>& caches) {
  const uint64_t workerCount = mWorkers.size();
  auto cacheOf = [&caches](uint64_t worker) { return worker < caches.size() ? caches[worker] : nullptr; };
  auto runHere = [&] {
    for (Command* command : commands) {
      command->mThreadCache = cacheOf(0);
      command->mFailed = false;
      command->run();
    }
  };
  const uint64_t n = commands.size();
  if (workerCount == 0 || (mRunInline && n == 1)) {
    runHere();
    return;
  }
  uint64_t total = 0;
  for (uint64_t i = 0; i < workerCount; ++i)
    mLoadSnapshot[i] = mWorkers[i]->mOutstanding.load();
  if (mOnLoadSnapshot)
    mOnLoadSnapshot(mLoadSnapshot);
  for (uint64_t load : mLoadSnapshot)
    total += load;
  if (total == 0 && n == 1) {
    // A hand-off to an idle worker costs more than the command.
    runHere();
    mRunInline = true;
    return;
  }
  // Fill lower worker indices first up to one above the even share: the
  // free room then adds up to more than n, so one sweep places everything.
  const uint64_t target = (total + n) / workerCount;
  uint64_t next = 0;
  mSleepers.clear();
  try {
    for (uint64_t i = 0; i < workerCount && next < n; ++i) {
      const uint64_t load = mLoadSnapshot[i];
      if (load > target)
        continue;
      const uint64_t count = std::min(target - load + 1, n - next);
      for (uint64_t k = next; k < next + count; ++k) {
        commands[k]->mThreadCache = cacheOf(i);
        commands[k]->mFailed = false;
      }
      // Counted before it is queued, so a count of 0 always means idle.
      mWorkers[i]->mOutstanding.fetch_add(count);
      if (mWorkers[i]->mInput.appendWithoutWaking(commands.data() + next, count))
        mSleepers.push_back(mWorkers[i].get()); // reserved: cannot throw
      next += count;
    }
  } catch (...) {
    // Whoever got commands must not be left asleep with them.
    for (Worker* sleeper : mSleepers)
      sleeper->mInput.wakeSleepingTaker();
    throw;
  }
  mRunInline = false;
  commands.clear();
  if (mSleepers.empty())
    return;
  // A wake-up costs its caller a system call and more, and the submitter's
  // time is what the workers wait for. It wakes one sleeper; the others are
  // left to that one, which wakes them before it runs its commands (or to
  // any other worker that takes commands or goes to sleep first).
  for (size_t k = 1; k < mSleepers.size(); ++k) {
    if (!mSleepers[k]->mWakeRequested.exchange(true))
      mWakeRequests.fetch_add(1);
  }
  // The requests are out before the first sleeper can see this: if it is
  // awake after all, it meets them before it sleeps again.
  mSleepers.front()->mInput.wakeTakerIfSleeping();
}

void ThreadedExecutor::wakeRequestedWorkers() {
  if (mWakeRequests.load() == 0)
    return;
  for (const auto& worker : mWorkers) {
    if (worker->mWakeRequested.load() && worker->mWakeRequested.exchange(false)) {
      mWakeRequests.fetch_sub(1);
      worker->mInput.wakeSleepingTaker();
    }
  }
}

uint64_t ThreadedExecutor::outstandingOfLiveWorkers() const {
  uint64_t total = 0;
  for (const auto& worker : mWorkers)
    if (!worker->mFailed.load())
      total += worker->mOutstanding.load();
  return total;
}

void ThreadedExecutor::takeFinished(std::vector<Command*>& commands, WaitPoll* waitPoll) {
  // Nothing out means nothing will come: answer at once instead of waiting
  // for ever.
  auto done = [this](bool empty) {
    return (!empty && mDone->isAwaitedBack()) || mWorkerFailed.load() || outstandingOfLiveWorkers() == 0;
  };
  // The wait is filled with side work a piece at a time: what comes back
  // waits at most one piece to be taken up, and a submitter that works needs
  // no wake-up.
  if (SideWork* work = mSideWork.load(std::memory_order_relaxed)) {
    while (!mDone->answersNow(done) && work->runPiece()) {
    }
  }
  if (waitPoll == nullptr) {
    mDone->takeAllWhen(commands, done);
    return;
  }
  while (!mDone->takeAllWhenFor(commands, done, waitPoll->getInterval()))
    waitPoll->poll();
}

void ThreadedExecutor::collectAfterFailure(std::vector<Command*>& commands) {
  mDone->takeAllWhen(commands, [this](bool) { return outstandingOfLiveWorkers() == 0; });
  throw std::runtime_error("ThreadedExecutor: worker thread failed");
}

bool ThreadedExecutor::isIdle() const {
  for (const auto& worker : mWorkers)
    if (worker->mOutstanding.load() != 0)
      return false;
  return mDone->empty();
}

bool ThreadedExecutor::clear() {
  mBatchBuffer.clear();
  if (!mDone->tryTakeAll(mBatchBuffer))
    return true;
  for (Command* command : mBatchBuffer)
    delete command;
  mBatchBuffer.clear();
  return false;
}

} // namespace util
