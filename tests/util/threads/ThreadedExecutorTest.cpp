//===- tests/util/threads/ThreadedExecutorTest.cpp - Worker executor ------===//
#include "util/threads/ThreadedExecutor.h"

#include "ProbeCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

using util::ThreadedExecutor;
using vrdtest::Caches;
using vrdtest::executeAll;
using vrdtest::Gate;
using vrdtest::Probes;

namespace {

/// How many of \p commands ran with each worker's cache; -1 entries for
/// commands that ran on the calling thread.
std::array<int, 4> perWorker(const Probes& probes, const std::vector<ThreadedExecutor::Command*>& commands,
                             int& onCallingThread) {
  std::array<int, 4> counts{};
  onCallingThread = 0;
  for (ThreadedExecutor::Command* command : commands) {
    const vrdtest::ProbeRecord& record = probes.records[probes.indexOf(command)];
    if (record.thread == std::this_thread::get_id())
      ++onCallingThread;
    else
      ++counts.at(static_cast<const vrdtest::IndexedCache*>(record.cache)->index);
  }
  return counts;
}

} // namespace

// Test that without workers the commands run in list order on the calling
// thread with the first cache and the same list comes back.
TEST(ThreadedExecutor, NoWorkersRunInListOrderOnTheCallingThread) {
  ThreadedExecutor executor(0);
  Probes probes(5);
  Caches caches(1);
  std::vector<int> order;
  struct Ordered : ThreadedExecutor::Command {
    Ordered(std::vector<int>& order, int id) : mOrder(order), mId(id) {}
    bool run() override {
      mOrder.push_back(mId);
      return true;
    }
    std::vector<int>& mOrder;
    int mId;
  };
  std::vector<std::unique_ptr<Ordered>> owned;
  std::vector<ThreadedExecutor::Command*> list;
  for (int i = 0; i < 5; ++i) {
    owned.push_back(std::make_unique<Ordered>(order, i));
    list.push_back(owned.back().get());
  }
  const std::vector<ThreadedExecutor::Command*> given = list;
  executor.execute(list, caches.pointers);
  EXPECT_EQ(given, list);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
  for (ThreadedExecutor::Command* command : list)
    EXPECT_EQ(caches.pointers[0], command->getThreadCache());
  // Nothing is out, so an empty list answers at once instead of waiting.
  list.clear();
  executor.execute(list, caches.pointers);
  EXPECT_TRUE(list.empty());
}

// Test how one executor with four workers spreads successive batches: lower
// indices first up to one above the even share of old and new load, single
// commands on the calling thread while the workers are idle or the last call
// ran inline. Loads given in a row replace the outstanding counts read.
TEST(ThreadedExecutor, SpreadsBatchesByLoad) {
  struct Step {
    std::optional<std::vector<uint64_t>> loads;
    size_t commands;
    std::array<int, 4> expected; // per worker; all 0 when the batch ran inline
  };
  const Step steps[] = {
      {std::nullopt, 1, {0, 0, 0, 0}},   // a fresh executor runs one command inline
      {std::nullopt, 9, {3, 3, 3, 0}},   // target 9 / 4 = 2
      {{{2, 0, 0, 0}}, 6, {1, 3, 2, 0}}, // target (2 + 6) / 4 = 2
      {{{1, 0, 0, 0}}, 1, {0, 1, 0, 0}}, // busy: a single command goes out
      {std::nullopt, 1, {0, 0, 0, 0}},   // all idle: inline, which sets the flag
      {{{1, 0, 0, 0}}, 1, {0, 0, 0, 0}}, // the flag keeps a single command inline
      {{{5, 0, 0, 0}}, 3, {0, 3, 0, 0}}, // a worker above the target gets nothing
  };
  std::optional<std::vector<uint64_t>> loads;
  ThreadedExecutor::TestHooks hooks;
  hooks.onLoadSnapshot = [&loads](std::vector<uint64_t>& snapshot) {
    if (loads)
      snapshot = *loads;
  };
  ThreadedExecutor executor(4, hooks);
  Caches caches(4);
  for (size_t s = 0; s < std::size(steps); ++s) {
    SCOPED_TRACE(s);
    const Step& step = steps[s];
    loads = step.loads;
    Probes probes(step.commands);
    const std::vector<ThreadedExecutor::Command*> back =
        executeAll(executor, probes.list(0, step.commands), caches, step.commands);
    ASSERT_EQ(step.commands, back.size());
    int inlineRuns = 0;
    const std::array<int, 4> counts = perWorker(probes, back, inlineRuns);
    EXPECT_EQ(step.expected, counts);
    const bool expectInline = step.expected == std::array<int, 4>{};
    EXPECT_EQ(expectInline ? static_cast<int>(step.commands) : 0, inlineRuns);
    for (const vrdtest::ProbeRecord& record : probes.records)
      EXPECT_EQ(1, record.runs);
  }
}

namespace {

/// Two workers; worker 0 holds its batch in the batch's first command until
/// the gate opens.
struct HeldFirstWorker {
  explicit HeldFirstWorker(size_t commands) : probes(commands) { probes.commands[0]->mWaitFor = &gate; }
  ~HeldFirstWorker() { gate.open(); } // before the executor joins

  /// Hands every probe out; answers what came back first.
  std::vector<ThreadedExecutor::Command*> start() {
    std::vector<ThreadedExecutor::Command*> list = probes.list(0, probes.commands.size());
    executor.execute(list, caches.pointers);
    return list;
  }

  Probes probes;
  Gate gate;
  Caches caches{2};
  ThreadedExecutor executor{2};
};

} // namespace

// Test that each worker's batch comes back whole and in the order it ran,
// after the batch of the worker that finished first.
TEST(ThreadedExecutor, HandsEachBatchBackWholeInRunOrder) {
  // Worker 0 gets commands 0 to 3 (target 6 / 2 = 3, plus one), worker 1
  // commands 4 and 5.
  HeldFirstWorker held(6);
  EXPECT_EQ(held.probes.list(4, 2), held.start());
  held.gate.open();
  std::vector<ThreadedExecutor::Command*> list;
  held.executor.execute(list, held.caches.pointers);
  EXPECT_EQ(held.probes.list(0, 4), list);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(held.caches.pointers[i < 4 ? 0 : 1], held.probes.records[i].cache) << i;
}

// Test the wait for an awaited command: its worker hands it back, with what
// ran before it, without finishing its batch first; and a wait for a command
// that is held ends only once it is back, however much else came back
// before.
TEST(ThreadedExecutor, AwaitedCommandComesBackBeforeTheRestOfItsBatch) {
  // Worker 0 gets commands 0 to 3 (target 6 / 2 = 3, plus one), worker 1
  // commands 4 and 5; command 3 holds worker 0 until the gate opens.
  ThreadedExecutor executor(2);
  Caches caches(2);
  Probes probes(6);
  Gate gate;
  probes.commands[3]->mWaitFor = &gate;
  // Were command 1 to wait for the batch, the gate opens after ten seconds
  // and the checks below fail rather than hang.
  std::atomic<bool> firstWaitOver{false};
  std::thread rescue([&] {
    for (int i = 0; i < 10000 && !firstWaitOver; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!firstWaitOver)
      gate.open();
  });
  std::vector<ThreadedExecutor::Command*> back;
  std::vector<ThreadedExecutor::Command*> list = probes.list(0, 6);
  executor.execute(list, caches.pointers, nullptr, probes.commands[1].get());
  firstWaitOver = true;
  rescue.join();
  const auto at = [&list](const ThreadedExecutor::Command* command) {
    return std::find(list.begin(), list.end(), command) - list.begin();
  };
  ASSERT_LT(at(probes.commands[1].get()), static_cast<std::ptrdiff_t>(list.size()));
  EXPECT_EQ(at(probes.commands[0].get()) + 1, at(probes.commands[1].get()));
  EXPECT_EQ(at(probes.commands[3].get()), static_cast<std::ptrdiff_t>(list.size()));
  EXPECT_FALSE(probes.records[3].finished);
  back.insert(back.end(), list.begin(), list.end());

  // The gate opens well after worker 1's commands came back.
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.open();
  });
  list.clear();
  executor.execute(list, caches.pointers, nullptr, probes.commands[3].get());
  opener.join();
  EXPECT_NE(at(probes.commands[3].get()), static_cast<std::ptrdiff_t>(list.size()));
  EXPECT_TRUE(probes.records[3].finished);
  back.insert(back.end(), list.begin(), list.end());
  const std::vector<ThreadedExecutor::Command*> rest = executeAll(executor, {}, caches, 6 - back.size());
  back.insert(back.end(), rest.begin(), rest.end());
  std::sort(back.begin(), back.end());
  std::vector<ThreadedExecutor::Command*> all = probes.list(0, 6);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, back);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(1, probes.records[i].runs) << i;
}

// Test that clear deletes finished commands nobody collected and reports
// them once.
TEST(ThreadedExecutor, ClearDeletesUncollectedCommands) {
  // Worker 0 gets commands 0 and 1, worker 1 command 2.
  HeldFirstWorker held(3);
  ASSERT_EQ(held.probes.list(2, 1), held.start());
  // clear() takes the executor's commands: hand two over to it.
  held.probes.commands[0].release();
  held.probes.commands[1].release();
  held.gate.open();
  // Worker 0 hands both back in one piece; until then there is nothing.
  while (held.executor.clear())
    std::this_thread::yield();
  EXPECT_TRUE(held.probes.records[1].finished);
  EXPECT_EQ(1, held.probes.records[0].destroyed.load());
  EXPECT_EQ(1, held.probes.records[1].destroyed.load());
  EXPECT_TRUE(held.executor.clear());
}

// Test that handOut gives commands to the workers without waiting for any,
// runs a single command on the calling thread while the workers are idle
// (it then comes back at once), and that execute collects what it handed
// out.
TEST(ThreadedExecutor, HandOutReturnsBeforeTheCommandsFinish) {
  HeldFirstWorker held(3);
  // Worker 0 gets commands 0 and 1 (target 3 / 2 = 1, plus one), worker 1
  // command 2; command 0 holds worker 0 until the gate opens.
  std::vector<ThreadedExecutor::Command*> list = held.probes.list(0, 3);
  held.executor.handOut(list, held.caches.pointers);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(held.executor.isIdle());
  EXPECT_FALSE(held.probes.records[1].finished);
  held.gate.open();
  EXPECT_EQ(3u, executeAll(held.executor, {}, held.caches, 3).size());
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(held.caches.pointers[i < 2 ? 0 : 1], held.probes.records[i].cache) << i;

  Probes single(1);
  list = single.list(0, 1);
  held.executor.handOut(list, held.caches.pointers);
  EXPECT_EQ(single.list(0, 1), list);
  EXPECT_EQ(std::this_thread::get_id(), single.records[0].thread);
  EXPECT_TRUE(held.executor.isIdle());
}

namespace {

/// Side work of a given number of pieces (or without end) that opens a gate
/// after a given piece.
class CountingSideWork final : public ThreadedExecutor::SideWork {
public:
  CountingSideWork(size_t pieces, size_t openAfter, Gate* gate) : mPieces(pieces), mOpenAfter(openAfter), mGate(gate) {}

  bool runPiece() override {
    if (std::this_thread::get_id() != mSubmitter)
      ++mElsewhere;
    if (mRun == mPieces)
      return false;
    if (++mRun == mOpenAfter)
      mGate->open();
    return true;
  }

  size_t mRun = 0;
  int mElsewhere = 0;

private:
  size_t mPieces;
  size_t mOpenAfter;
  Gate* mGate;
  std::thread::id mSubmitter = std::this_thread::get_id();
};

} // namespace

// Test that the side work runs on the submitting thread while execute()
// waits, and only then: until what the wait is for comes back, even when
// pieces are left, or until no piece is left, after which the wait goes on
// as usual.
TEST(ThreadedExecutor, SideWorkFillsWaitsUntilTheCommandsAreBack) {
  constexpr size_t kEndless = std::numeric_limits<size_t>::max();
  struct Case {
    const char* name;
    uint64_t workers;
    size_t pieces;
    size_t openAfter; // 0: another thread opens the gate
    bool set;
    size_t expectedPieces; // kEndless: at least openAfter
  };
  const Case cases[] = {
      {"work outlasts the wait", 2, kEndless, 3, true, kEndless},
      {"the last piece ends the wait", 2, 5, 5, true, 5},
      {"work runs out first", 2, 2, 0, true, 2},
      {"no side work set", 2, kEndless, 0, false, 0},
      {"no workers: nothing waits", 0, kEndless, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    CountingSideWork work(c.pieces, c.openAfter, &gate);
    Probes probes(2);
    probes.commands[0]->mWaitFor = &gate;
    Caches caches(2);
    ThreadedExecutor executor(c.workers);
    if (c.set)
      executor.setSideWork(&work);
    std::thread opener;
    if (c.openAfter == 0) {
      if (c.workers == 0)
        gate.open();
      else
        opener = std::thread([&gate] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          gate.open();
        });
    }
    // Two commands go to worker 0 (target 2 / 2 = 1, plus one).
    std::vector<ThreadedExecutor::Command*> back = executeAll(executor, probes.list(0, 2), caches, 2);
    if (opener.joinable())
      opener.join();
    EXPECT_EQ(back, probes.list(0, 2));
    if (c.expectedPieces == kEndless)
      EXPECT_GE(work.mRun, c.openAfter);
    else
      EXPECT_EQ(work.mRun, c.expectedPieces);
    EXPECT_EQ(work.mElsewhere, 0);
    // Nothing out: nothing to wait for, no piece.
    const size_t before = work.mRun;
    std::vector<ThreadedExecutor::Command*> none;
    executor.execute(none, caches.pointers);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(work.mRun, before);
    gate.open();
  }
}
