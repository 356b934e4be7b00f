//===- tests/util/threads/ThreadedExecutorStressTest.cpp - Many commands --===//
#include "util/threads/ThreadedExecutor.h"

#include "ProbeCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

using util::ThreadedExecutor;

namespace {

/// Counts its runs and how often it came back; the caches tell the worker.
struct CountingCommand : ThreadedExecutor::Command {
  bool run() override {
    ++runs;
    cacheIndex = static_cast<const vrdtest::IndexedCache*>(getThreadCache())->index;
    return true;
  }
  int runs = 0;
  int returns = 0;
  size_t cacheIndex = 0;
};

} // namespace

// Test that many commands submitted the way the derivation does (at most
// 20 per worker plus one out, more handed out as they come back) each run
// exactly once and come back exactly once.
TEST(ThreadedExecutor, EveryCommandRunsAndComesBackOnce) {
  constexpr size_t kWorkers = 8;
  constexpr size_t kCommands = 100000;
  constexpr size_t kInFlight = 20 * kWorkers + 1;
  ThreadedExecutor executor(kWorkers);
  vrdtest::Caches caches(kWorkers);
  std::vector<CountingCommand> commands(kCommands);
  size_t next = 0;
  size_t out = 0;
  std::vector<size_t> perWorker(kWorkers);
  std::vector<ThreadedExecutor::Command*> list;
  while (next < kCommands || out > 0) {
    while (next < kCommands && out + list.size() < kInFlight)
      list.push_back(&commands[next++]);
    out += list.size();
    executor.execute(list, caches.pointers);
    ASSERT_FALSE(list.empty());
    for (ThreadedExecutor::Command* command : list) {
      auto* counting = static_cast<CountingCommand*>(command);
      ++counting->returns;
      ++perWorker[counting->cacheIndex];
    }
    out -= list.size();
    list.clear();
  }
  size_t wrong = 0;
  for (const CountingCommand& command : commands)
    wrong += command.runs != 1 || command.returns != 1;
  EXPECT_EQ(0u, wrong);
  // Lower indices fill first, but with this much work every worker takes part.
  for (size_t i = 0; i < kWorkers; ++i)
    EXPECT_LT(0u, perWorker[i]) << i;
  EXPECT_TRUE(executor.clear());
}

// Test the wait for an awaited command the way the derivation uses it: the
// submitter collects results in hand-out order and always awaits the oldest
// command it has not collected. Each wait comes back with that command
// (unless the call ran its commands on the calling thread and so did not
// wait), and every command runs and comes back exactly once.
TEST(ThreadedExecutor, AwaitedCommandsEndEveryWait) {
  constexpr size_t kWorkers = 8;
  constexpr size_t kCommands = 50000;
  constexpr size_t kInFlight = 20 * kWorkers + 1;
  ThreadedExecutor executor(kWorkers);
  vrdtest::Caches caches(kWorkers);
  std::vector<CountingCommand> commands(kCommands);
  size_t next = 0;
  size_t oldest = 0; // the first command not collected yet
  std::vector<ThreadedExecutor::Command*> list;
  size_t missed = 0;
  while (oldest < kCommands) {
    while (next < kCommands && next - oldest < kInFlight)
      list.push_back(&commands[next++]);
    const std::vector<ThreadedExecutor::Command*> given = list;
    executor.execute(list, caches.pointers, nullptr, &commands[oldest]);
    ASSERT_FALSE(list.empty());
    bool awaitedBack = false;
    bool onlyGiven = true;
    for (ThreadedExecutor::Command* command : list) {
      auto* counting = static_cast<CountingCommand*>(command);
      ++counting->returns;
      awaitedBack |= counting == &commands[oldest];
      onlyGiven &= std::find(given.begin(), given.end(), command) != given.end();
    }
    missed += !awaitedBack && !onlyGiven;
    list.clear();
    while (oldest < next && commands[oldest].returns != 0)
      ++oldest;
  }
  EXPECT_EQ(0u, missed);
  size_t wrong = 0;
  for (const CountingCommand& command : commands)
    wrong += command.runs != 1 || command.returns != 1;
  EXPECT_EQ(0u, wrong);
  EXPECT_TRUE(executor.clear());
}

namespace {

/// Runs for a set time, so that the submitter waiting for it outlasts its
/// polling and falls asleep.
struct SlowCommand : ThreadedExecutor::Command {
  bool run() override {
    std::this_thread::sleep_for(duration);
    ++runs;
    return true;
  }
  std::chrono::microseconds duration{0};
  int runs = 0;
};

} // namespace

// Test that hand-offs arrive whether the other side is still polling or has
// fallen asleep: commands shorter and longer than the polling period, handed
// out at once or after a pause that lets the workers sleep. A missed wake-up
// hangs the test.
TEST(ThreadedExecutor, HandOffsReachPollingAndSleepingThreads) {
  struct Case {
    std::chrono::microseconds commandTime;
    std::chrono::microseconds pauseBetweenBatches;
  };
  const Case cases[] = {
      {std::chrono::microseconds(0), std::chrono::microseconds(0)},
      {std::chrono::microseconds(0), std::chrono::microseconds(1000)},
      {std::chrono::microseconds(1000), std::chrono::microseconds(0)},
      {std::chrono::microseconds(1000), std::chrono::microseconds(1000)},
  };
  constexpr size_t kWorkers = 2;
  constexpr size_t kRounds = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.commandTime.count() << " us per command, " << c.pauseBetweenBatches.count()
                                    << " us between batches");
    ThreadedExecutor executor(kWorkers);
    vrdtest::Caches caches(kWorkers);
    std::vector<SlowCommand> commands(kRounds * 3);
    std::vector<ThreadedExecutor::Command*> list;
    size_t returned = 0;
    for (size_t round = 0; round < kRounds; ++round) {
      std::this_thread::sleep_for(c.pauseBetweenBatches);
      for (size_t k = 0; k < 3; ++k) {
        commands[round * 3 + k].duration = c.commandTime;
        list.push_back(&commands[round * 3 + k]);
      }
      size_t out = list.size();
      while (out > 0) {
        executor.execute(list, caches.pointers);
        out -= list.size();
        returned += list.size();
        list.clear();
      }
    }
    EXPECT_EQ(kRounds * 3, returned);
    size_t wrong = 0;
    for (const SlowCommand& command : commands)
      wrong += command.runs != 1;
    EXPECT_EQ(0u, wrong);
  }
}

// Test that hand-offs keep arriving while the time the threads poll before
// they sleep adapts: on one executor, stretches of quick hand-offs (which
// lengthen the polls) alternate with slow ones (which shorten them), so
// every wait meets polls of every length. A missed wake-up hangs the test.
TEST(ThreadedExecutor, HandOffsArriveWhilePollingAdaptsToTheirPace) {
  struct Stretch {
    std::chrono::microseconds commandTime;
    std::chrono::microseconds pauseBetweenBatches;
    size_t rounds;
  };
  const Stretch stretches[] = {
      {std::chrono::microseconds(0), std::chrono::microseconds(0), 200},
      {std::chrono::microseconds(300), std::chrono::microseconds(0), 20},
      {std::chrono::microseconds(0), std::chrono::microseconds(0), 200},
      {std::chrono::microseconds(0), std::chrono::microseconds(300), 20},
      {std::chrono::microseconds(20), std::chrono::microseconds(20), 100},
      {std::chrono::microseconds(0), std::chrono::microseconds(0), 200},
  };
  constexpr size_t kWorkers = 3;
  constexpr size_t kPerRound = 2 * kWorkers + 1;
  ThreadedExecutor executor(kWorkers);
  vrdtest::Caches caches(kWorkers);
  std::deque<SlowCommand> commands;
  std::vector<ThreadedExecutor::Command*> list;
  size_t returned = 0;
  for (int repeat = 0; repeat < 3; ++repeat) {
    for (const Stretch& stretch : stretches) {
      for (size_t round = 0; round < stretch.rounds; ++round) {
        std::this_thread::sleep_for(stretch.pauseBetweenBatches);
        for (size_t k = 0; k < kPerRound; ++k) {
          commands.emplace_back();
          commands.back().duration = stretch.commandTime;
          list.push_back(&commands.back());
        }
        size_t out = list.size();
        while (out > 0) {
          executor.execute(list, caches.pointers);
          ASSERT_FALSE(list.empty());
          out -= list.size();
          returned += list.size();
          list.clear();
        }
      }
    }
  }
  EXPECT_EQ(commands.size(), returned);
  size_t wrong = 0;
  for (const SlowCommand& command : commands)
    wrong += command.runs != 1;
  EXPECT_EQ(0u, wrong);
  EXPECT_TRUE(executor.isIdle());
}

namespace {

/// Waits until commands run on \p threadsWanted threads at once, or a
/// deadline passes; remembers whether they met.
class MeetingCommand : public ThreadedExecutor::Command {
public:
  struct Meeting {
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
  };
  MeetingCommand(Meeting& meeting, size_t threadsWanted) : mMeeting(meeting), mThreadsWanted(threadsWanted) {}

  bool run() override {
    std::unique_lock<std::mutex> lock(mMeeting.mutex);
    mMeeting.threads.insert(std::this_thread::get_id());
    mMeeting.arrived.notify_all();
    met = mMeeting.arrived.wait_for(lock, std::chrono::seconds(20),
                                    [this] { return mMeeting.threads.size() >= mThreadsWanted; });
    return true;
  }
  bool met = false;

private:
  Meeting& mMeeting;
  size_t mThreadsWanted;
};

} // namespace

// Test that every sleeping worker that gets commands wakes, though the
// submitter itself wakes only one of them and leaves the others to it: after
// a pause that puts all four to sleep, nine commands go 3, 3, 3, 0, and the
// first command of each of the three workers waits until all three run.
TEST(ThreadedExecutor, SleepingWorkersGivenCommandsAllWake) {
  constexpr size_t kWorkers = 4;
  ThreadedExecutor executor(kWorkers);
  vrdtest::Caches caches(kWorkers);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    MeetingCommand::Meeting meeting;
    std::deque<MeetingCommand> commands;
    std::vector<ThreadedExecutor::Command*> list;
    for (int k = 0; k < 9; ++k) {
      commands.emplace_back(meeting, 3);
      list.push_back(&commands.back());
    }
    size_t out = list.size();
    while (out > 0) {
      executor.execute(list, caches.pointers);
      out -= list.size();
      list.clear();
    }
    for (const MeetingCommand& command : commands)
      ASSERT_TRUE(command.met);
    EXPECT_EQ(meeting.threads.size(), 3u);
  }
}

namespace {

/// The worker share of a side work: counts its pieces and marks the thread
/// that did one, so that the next command on that thread can tell it came
/// first. The submitter's share is empty.
class WorkerShareSideWork final : public ThreadedExecutor::SideWork {
public:
  bool runPiece() override { return false; }
  void runWorkerPiece() override {
    ++mPieces;
    if (std::this_thread::get_id() == mSubmitter)
      ++mOnSubmitter;
    tPieceBefore = true;
  }

  static thread_local bool tPieceBefore;
  std::atomic<int> mPieces{0};
  std::atomic<int> mOnSubmitter{0};

private:
  std::thread::id mSubmitter = std::this_thread::get_id();
};

thread_local bool WorkerShareSideWork::tPieceBefore = false;

/// Notes whether a piece of the worker share ran on its thread since the
/// command before it.
struct PieceWitnessCommand : ThreadedExecutor::Command {
  bool run() override {
    afterPiece = WorkerShareSideWork::tPieceBefore;
    WorkerShareSideWork::tPieceBefore = false;
    onSubmitter = std::this_thread::get_id() == submitter;
    ++runs;
    return true;
  }
  std::thread::id submitter = std::this_thread::get_id();
  bool afterPiece = false;
  bool onSubmitter = false;
  int runs = 0;
};

} // namespace

// Test that while a side work is set every worker does one piece of its
// worker share before each command it runs, many workers at once, and that
// no piece runs on the submitting thread, without the side work or once it
// is taken away.
TEST(ThreadedExecutor, WorkersDoTheirShareOfTheSideWorkBeforeEachCommand) {
  struct Case {
    const char* name;
    uint64_t workers;
    bool set;
    bool clearBefore; // set, then taken away before the commands go out
  };
  const Case cases[] = {
      {"eight workers", 8, true, false},
      {"one worker", 1, true, false},
      {"not set", 8, false, false},
      {"taken away", 8, true, true},
      {"no workers: everything inline", 0, true, false},
  };
  constexpr size_t kCommands = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerShareSideWork work;
    ThreadedExecutor executor(c.workers);
    if (c.set)
      executor.setSideWork(&work);
    if (c.clearBefore)
      executor.setSideWork(nullptr);
    std::vector<PieceWitnessCommand> commands(kCommands);
    vrdtest::Caches caches(std::max<uint64_t>(c.workers, 1));
    std::vector<ThreadedExecutor::Command*> list;
    // Handed out as the derivation does: a few at a time, more as they
    // come back, so that every worker takes many batches.
    size_t next = 0;
    size_t back = 0;
    while (back < kCommands) {
      for (size_t k = 0; k < 16 && next < kCommands; ++k)
        list.push_back(&commands[next++]);
      executor.execute(list, caches.pointers);
      back += list.size();
      list.clear();
    }
    executor.setSideWork(nullptr);
    const bool shares = c.set && !c.clearBefore;
    int onWorkers = 0;
    for (const PieceWitnessCommand& command : commands) {
      ASSERT_EQ(command.runs, 1);
      if (command.onSubmitter) {
        EXPECT_FALSE(command.afterPiece);
        continue;
      }
      ++onWorkers;
      EXPECT_EQ(command.afterPiece, shares);
    }
    EXPECT_EQ(work.mPieces.load(), shares ? onWorkers : 0);
    EXPECT_EQ(work.mOnSubmitter.load(), 0);
    if (c.workers != 0) {
      EXPECT_GT(onWorkers, 0);
    }
  }
}
