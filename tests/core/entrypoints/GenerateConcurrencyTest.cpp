//===- tests/core/entrypoints/GenerateConcurrencyTest.cpp - Parallel calls ===//
#include "vrd/Generate.h"

#include "core/entrypoints/RuntimeTestSupport.h"
#include "util/threads/ThreadedExecutorPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using namespace vrdtest;

namespace {

/// Lets \p count threads wait for each other.
class Barrier {
public:
  explicit Barrier(size_t count) : mWaiting(count) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (--mWaiting == 0)
      mAllThere.notify_all();
    else
      mAllThere.wait(lock, [this] { return mWaiting == 0; });
  }

private:
  std::mutex mMutex;
  std::condition_variable mAllThere;
  size_t mWaiting;
};

} // namespace

// Test that generate calls on several threads each get their own executor and
// their own callbacks.
TEST(GenerateConcurrency, CallsOnManyThreads) {
  constexpr size_t kThreads = 8;
  ScopedRuntime runtime;
  ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  Barrier barrier(kThreads);
  EncoderScript script;
  // Every call holds its executor until all calls hold one.
  script.onInit = [&](vrdx::GenerateContext&) { barrier.arriveAndWait(); };
  runtime.manager().addEncoder(L"E", script);

  std::vector<RecordingCallbacks> callbacks(kThreads);
  std::vector<vrd::Status> answers(kThreads, vrd::STATUS_UNSPECIFIED_ERROR);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TestInitialShape shapes[3];
      const vrd::InitialShape* list[] = {&shapes[0], &shapes[1], &shapes[2]};
      const wchar_t* ids[] = {L"E"};
      const vrd::AttributeMap* options[] = {nullptr};
      answers[t] = vrd::generate(list, 3, nullptr, ids, 1, options, &callbacks[t], nullptr, nullptr, nullptr, nullptr);
    });
  }
  for (std::thread& thread : threads)
    thread.join();

  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(vrd::STATUS_OK, answers[t]);
    EXPECT_EQ((std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f}), callbacks[t].mProgress);
  }
  EXPECT_EQ(kThreads, vrd::getExecutorPool()->getCreatedCount());
  EXPECT_EQ(kThreads, vrd::getExecutorPool()->getIdleCount(0));
}
