//===- tests/codecs/unreal/ExecuteOnThreadTest.cpp - The one worker thread ===//
#include "codecs/unreal/ExecuteOnThread.h"
#include "codecs/unreal/ThreadCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Test 16 callers of 1,000 runs each: one worker, never two tasks at once,
// each caller's result set when its run returns, each caller's tasks in its
// order.
TEST(ExecuteOnThread, RunsOneTaskAtATimeForManyCallers) {
  constexpr int CALLERS = 16;
  constexpr int RUNS = 1000;
  unreal::ExecuteOnThread worker;
  std::mutex idsMutex;
  std::set<std::thread::id> ids;
  std::atomic<int> inTask{0};
  std::atomic<int> maxInTask{0};
  std::vector<std::vector<int>> order(CALLERS);
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < CALLERS; ++c)
    callers.emplace_back([&, c]() {
      std::mt19937 random(1234u + static_cast<unsigned>(c));
      std::uniform_int_distribution<int> sleep(0, 50);
      for (int i = 0; i < RUNS; ++i) {
        int result = -1;
        const int micros = sleep(random);
        worker.run([&]() {
          const int now = ++inTask;
          int seen = maxInTask.load();
          while (now > seen && !maxInTask.compare_exchange_weak(seen, now)) {
          }
          {
            const std::lock_guard<std::mutex> lock(idsMutex);
            ids.insert(std::this_thread::get_id());
          }
          if (micros > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(micros));
          order[static_cast<std::size_t>(c)].push_back(i);
          result = i;
          --inTask;
        });
        if (result != i)
          ++failures;
      }
    });
  for (std::thread& t : callers)
    t.join();
  EXPECT_EQ(0, failures.load());
  EXPECT_EQ(1, maxInTask.load());
  ASSERT_EQ(1u, ids.size());
  EXPECT_EQ(worker.workerId(), *ids.begin());
  for (int c = 0; c < CALLERS; ++c) {
    ASSERT_EQ(std::size_t(RUNS), order[static_cast<std::size_t>(c)].size());
    for (int i = 0; i < RUNS; ++i)
      EXPECT_EQ(i, order[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]);
  }
}

// Test that a throwing task's exception reaches its caller with its type and
// text, and that the worker goes on.
TEST(ExecuteOnThread, CarriesExceptionsToTheCaller) {
  unreal::ExecuteOnThread worker;
  try {
    worker.run([]() { throw std::out_of_range("index 7"); });
    FAIL() << "nothing thrown";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("index 7", e.what());
  }
  EXPECT_THROW(worker.run([]() { throw 42; }), int);
  bool ran = false;
  worker.run([&]() { ran = true; });
  EXPECT_TRUE(ran);
}

// Test the refusals: a run from inside a task and a run after shut-down
// throw instead of waiting for ever; shut-down on the worker is a deadlock
// error; shut-down joins and may be repeated.
TEST(ExecuteOnThread, RefusesWhatCouldNeverReturn) {
  const std::size_t before = vrdtest::threadCount();
  {
    unreal::ExecuteOnThread worker;
    EXPECT_EQ(before + 1, vrdtest::threadCount());
    bool nestedRefused = false;
    std::error_code shutdownError;
    worker.run([&]() {
      try {
        worker.run([]() {});
      } catch (const std::logic_error&) {
        nestedRefused = true;
      }
      try {
        worker.shutdown();
      } catch (const std::system_error& e) {
        shutdownError = e.code();
      }
    });
    EXPECT_TRUE(nestedRefused);
    EXPECT_EQ(std::make_error_code(std::errc::resource_deadlock_would_occur), shutdownError);
    bool ran = false;
    worker.run([&]() { ran = true; });
    EXPECT_TRUE(ran);
    worker.shutdown();
    EXPECT_EQ(before, vrdtest::threadCount());
    EXPECT_THROW(worker.run([]() {}), std::logic_error);
    worker.shutdown();
  }
  EXPECT_EQ(before, vrdtest::threadCount());
}

// Test that runs racing a shut-down either run or are refused, never hang.
TEST(ExecuteOnThread, RunsRacingShutdownRunOrAreRefused) {
  unreal::ExecuteOnThread worker;
  std::atomic<int> ran{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < 8; ++c)
    callers.emplace_back([&]() {
      for (int i = 0; i < 200; ++i) {
        try {
          worker.run([&]() { ++ran; });
        } catch (const std::logic_error&) {
          ++refused;
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  worker.shutdown();
  for (std::thread& t : callers)
    t.join();
  EXPECT_EQ(1600, ran.load() + refused.load());
}

// Test that a shut-down asked for inside a task fails with the deadlock
// error before anything is queued, so the worker goes on for every caller;
// and that tasks other threads queue after the stop task never run, their
// callers getting the refusal of a run after the stop (also a new thread
// that inherits the ended worker's id, as the system often hands it on).
TEST(ExecuteOnThread, StopsOnlyFromOutsideAndRunsNothingAfterTheStop) {
  unreal::ExecuteOnThread worker;
  std::string inside;
  worker.run([&]() {
    try {
      worker.shutdown();
    } catch (const std::system_error& e) {
      inside = e.code() == std::errc::resource_deadlock_would_occur ? "deadlock" : e.what();
    } catch (const std::logic_error& e) {
      inside = std::string("logic_error: ") + e.what();
    }
  });
  EXPECT_EQ("deadlock", inside);
  int ranAfterFailedStop = 0;
  std::thread([&]() { worker.run([&]() { ++ranAfterFailedStop; }); }).join();
  EXPECT_EQ(1, ranAfterFailedStop);

  std::thread([&]() { worker.shutdown(); }).join();
  std::atomic<bool> lateRan{false};
  std::vector<std::string> refusals(4);
  std::vector<std::thread> late;
  for (std::size_t c = 0; c < refusals.size(); ++c)
    late.emplace_back([&, c]() {
      try {
        worker.run([&]() { lateRan = true; });
      } catch (const std::logic_error& e) {
        refusals[c] = e.what();
      }
    });
  for (std::thread& t : late)
    t.join();
  EXPECT_FALSE(lateRan.load());
  for (const std::string& refusal : refusals)
    EXPECT_EQ("ExecuteOnThread::run: the worker has stopped", refusal);
}
