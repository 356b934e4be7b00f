//===- tests/util/threads/ThreadedExecutorLifetimeTest.cpp - Threads ------===//
#include "util/threads/ThreadedExecutor.h"

#include "ProbeCommand.h"
#include "util/threads/ThreadedExecutorPool.h"
#include "util/threads/WorkerThread.h"

#include "util/console/StandardError.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include <pthread.h>

using util::ThreadedExecutor;
using vrdtest::Caches;
using vrdtest::countNewThreads;
using vrdtest::executeAll;
using vrdtest::Gate;
using vrdtest::Probes;
using vrdtest::settleNewThreads;
using vrdtest::threadIdsBefore;

namespace {

/// Collects the lines written to standard error while it lives.
class CapturedStandardError {
public:
  CapturedStandardError()
      : mPrevious(util::setStandardErrorWriter([this](std::string_view line) { mLines.emplace_back(line); })) {}
  ~CapturedStandardError() { util::setStandardErrorWriter(std::move(mPrevious)); }
  /// Read only once the writing threads are joined or idle.
  const std::vector<std::string>& lines() const { return mLines; }

private:
  std::vector<std::string> mLines;
  util::StandardErrorWriter mPrevious;
};

/// Reads the stack size of the thread that runs it.
struct StackProbe : ThreadedExecutor::Command {
  bool run() override {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &stackSize);
      pthread_attr_destroy(&attributes);
    }
    return true;
  }
  size_t stackSize = 0;
};

} // namespace

// Test that destruction lets every worker finish what it was given and
// joins it: the threads are gone afterwards.
TEST(ThreadedExecutor, DestructionJoinsWorkers) {
  const std::set<std::string> threadsBefore = threadIdsBefore();
  auto executor = std::make_unique<ThreadedExecutor>(4);
  EXPECT_EQ(4u, countNewThreads(threadsBefore));
  Caches caches(4);
  // Worker 0 gets commands 0 and 1 and holds them in command 0; workers 1
  // and 2 get the rest, which comes back first. (A worker deletes the
  // commands it takes together with its stop: destroy only when every
  // command is back or running.)
  Probes probes(5);
  Gate started;
  Gate release;
  probes.commands[0]->mStarted = &started;
  probes.commands[0]->mWaitFor = &release;
  EXPECT_EQ(3u, executeAll(*executor, probes.list(0, 5), caches, 3).size());
  started.wait();
  std::thread opener([&release] { release.open(); });
  executor.reset();
  opener.join();
  EXPECT_EQ(0u, settleNewThreads(threadsBefore));
  EXPECT_TRUE(probes.records[0].finished);
  EXPECT_EQ(1, probes.records[1].runs);
}

// Test that a worker that meets a stop deletes the commands queued behind it
// in its batch without running them.
TEST(ThreadedExecutor, CommandsBehindAStopNeverRun) {
  const std::set<std::string> threadsBefore = threadIdsBefore();
  auto executor = std::make_unique<ThreadedExecutor>(2);
  Caches caches(2);
  Probes probes(3);
  // Worker 0 gets the stop and probes 0 and 1 (target 4 / 2 = 2, plus one),
  // worker 1 probe 2.
  std::vector<ThreadedExecutor::Command*> list{new ThreadedExecutor::ShutdownCmd, probes.commands[0].release(),
                                               probes.commands[1].release(), probes.commands[2].get()};
  executor->execute(list, caches.pointers);
  EXPECT_EQ(probes.list(2, 1), list);
  executor.reset();
  EXPECT_EQ(0u, settleNewThreads(threadsBefore));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(0, probes.records[i].runs) << i;
    EXPECT_EQ(1, probes.records[i].destroyed.load()) << i;
  }
  EXPECT_EQ(1, probes.records[2].runs);
}

// Test that commands on workers see stacks of 16 MiB whatever the process's
// default thread stack.
TEST(ThreadedExecutor, WorkersHaveLargeStacks) {
  ThreadedExecutor executor(2);
  Caches caches(2);
  StackProbe probes[4];
  std::vector<ThreadedExecutor::Command*> list;
  for (StackProbe& probe : probes)
    list.push_back(&probe);
  size_t back = 0;
  while (back < 4) {
    executor.execute(list, caches.pointers);
    back += list.size();
    list.clear();
  }
  for (const StackProbe& probe : probes)
    EXPECT_EQ(util::kWorkerThreadStackSize, probe.stackSize);
}

// Test that a worker that meets an exception reports it, hands its batch
// back marked failed and ends; execute then fails once the other workers are
// idle, and the pool destroys such an executor instead of keeping it.
TEST(ThreadedExecutor, WorkerExceptionFailsExecuteAndTheExecutor) {
  const std::set<std::string> threadsBefore = threadIdsBefore();
  CapturedStandardError standardError;
  util::ThreadedExecutorPool pool;
  ThreadedExecutor* executor = pool.acquire(4);
  Caches caches(4);
  // Target 12 / 4 = 3: workers 0 to 2 get four commands each; the second of
  // worker 1's throws.
  Probes probes(12);
  probes.commands[5]->mThrows = true;
  std::vector<ThreadedExecutor::Command*> list = probes.list(0, 12);
  std::vector<ThreadedExecutor::Command*> back;
  std::string failure = "nothing thrown";
  while (back.size() < 12) {
    try {
      executor->execute(list, caches.pointers);
    } catch (const std::runtime_error& e) {
      failure = e.what();
      back.insert(back.end(), list.begin(), list.end());
      break;
    }
    back.insert(back.end(), list.begin(), list.end());
    list.clear();
  }
  EXPECT_EQ("ThreadedExecutor: worker thread failed", failure);
  ASSERT_EQ(12u, back.size());
  for (size_t i = 0; i < 12; ++i) {
    const bool inFailedBatch = i >= 4 && i < 8;
    EXPECT_EQ(inFailedBatch, probes.commands[i]->hasFailed()) << i;
    EXPECT_EQ(i == 6 || i == 7 ? 0 : 1, probes.records[i].runs) << i;
  }
  EXPECT_TRUE(executor->hasFailedWorker());
  // It stays failed, without waiting.
  list.clear();
  EXPECT_THROW(executor->execute(list, caches.pointers), std::runtime_error);
  EXPECT_TRUE(list.empty());

  pool.release(executor);
  EXPECT_EQ(0u, pool.getIdleCount(4));
  EXPECT_EQ(0u, settleNewThreads(threadsBefore));
  EXPECT_EQ(std::vector<std::string>{"Exception in worker thread, terminating."}, standardError.lines());

  // The next executor of that size is a new one that works.
  ThreadedExecutor* next = pool.acquire(4);
  Probes more(9);
  EXPECT_EQ(9u, executeAll(*next, more.list(0, 9), caches, 9).size());
  pool.release(next);
  EXPECT_EQ(1u, pool.getIdleCount(4));
}

// Test that a thread that cannot be started fails the constructor after the
// workers already started are stopped and joined.
TEST(ThreadedExecutor, FailedThreadStartJoinsStartedWorkers) {
  const std::set<std::string> threadsBefore = threadIdsBefore();
  std::vector<uint64_t> attempts;
  ThreadedExecutor::TestHooks hooks;
  hooks.beforeWorkerStart = [&attempts](uint64_t index) {
    attempts.push_back(index);
    if (index == 3)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "injected");
  };
  try {
    ThreadedExecutor executor(4, hooks);
    FAIL() << "the constructor did not throw";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::errc::resource_unavailable_try_again, e.code());
  }
  EXPECT_EQ((std::vector<uint64_t>{0, 1, 2, 3}), attempts);
  EXPECT_EQ(0u, settleNewThreads(threadsBefore));
}

// Test that a worker count no vector can hold is refused before any thread
// starts.
TEST(ThreadedExecutor, RefusesImpossibleWorkerCounts) {
  const std::set<std::string> threadsBefore = threadIdsBefore();
  EXPECT_THROW(ThreadedExecutor(~uint64_t{0}), std::length_error);
  EXPECT_EQ(0u, settleNewThreads(threadsBefore));
}
