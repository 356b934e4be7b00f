//===- tests/core/logging/LogConcurrencyTest.cpp - Logging from threads ---===//
#include "core/logging/RecordingLogHandler.h"

#include "vrd/Log.h"
#include "vrdx/LogFormatter.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

// Exposes the protected getMessage.
class MessageFormatter : public vrdx::LogFormatter {
public:
  using LogFormatter::getMessage;
  using LogFormatter::LogFormatter;
};

// Counts records and checks that each is one whole "t<thread> r<index>" line.
class CountingHandler : public vrd::LogHandler {
public:
  void handleLogEvent(const wchar_t* msg, vrd::LogLevel level) override {
    const std::wstring text = msg;
    const size_t blank = text.find(L' ');
    if (level != vrd::LOG_INFO || text.size() < 4 || text[0] != L't' || blank == std::wstring::npos ||
        text.compare(blank, 2, L" r") != 0 || text.find(L' ', blank + 1) != std::wstring::npos)
      mTorn.fetch_add(1);
    mCount.fetch_add(1);
  }
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = vrd::LogHandler::ALL_COUNT;
    return vrd::LogHandler::ALL;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = false;
    *level = false;
  }

  std::atomic<long> mCount{0};
  std::atomic<long> mTorn{0};
};

// Test that records from 8 threads all arrive, each exactly once and whole.
TEST(LogConcurrency, EightThreadsDeliverEveryRecord) {
  constexpr int kThreads = 8;
  constexpr int kRecords = 10000;
  CountingHandler handler;
  {
    ScopedLogHandler scope(handler);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < kRecords; ++i)
          vrdx::LogFormatter(vrd::LOG_INFO, std::string("t%1% r%2%")) % t % i;
      });
    for (auto& thread : threads)
      thread.join();
  }
  EXPECT_EQ(kThreads * kRecords, handler.mCount.load());
  EXPECT_EQ(0, handler.mTorn.load());
}

// Sleeps inside handleLogEvent and flags any call that starts after its
// removal was reported.
class SleepingHandler : public vrd::LogHandler {
public:
  void handleLogEvent(const wchar_t*, vrd::LogLevel) override {
    if (mRemoved.load())
      mLateCalls.fetch_add(1);
    mInside.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mCalls.fetch_add(1);
    mInside.store(false);
  }
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = vrd::LogHandler::ALL_COUNT;
    return vrd::LogHandler::ALL;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = false;
    *level = false;
  }

  std::atomic<bool> mRemoved{false};
  std::atomic<bool> mInside{false};
  std::atomic<int> mCalls{0};
  std::atomic<int> mLateCalls{0};
};

// Test that removeLogHandler waits for the record in flight and that no call
// reaches the handler once it has returned.
TEST(LogConcurrency, RemovalWaitsForRecordsInFlight) {
  SleepingHandler handler;
  const vrd::LogLevel saved = vrd::getLogLevel();
  vrd::setLogLevel(vrd::LOG_TRACE);
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  std::atomic<bool> stop{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 4; ++t)
    loggers.emplace_back([&stop] {
      while (!stop.load())
        (void)vrd::log(L"busy", vrd::LOG_INFO);
    });
  while (!handler.mInside.load())
    std::this_thread::yield();
  ASSERT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
  EXPECT_FALSE(handler.mInside.load());
  handler.mRemoved.store(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop.store(true);
  for (auto& thread : loggers)
    thread.join();
  vrd::setLogLevel(saved);
  EXPECT_GE(handler.mCalls.load(), 1);
  EXPECT_EQ(0, handler.mLateCalls.load());
}

// Test that 16 threads making records below the global level, records no
// handler wants and delivered records at once each get exactly their own
// text and errors, while formats are parsed, reused and dropped from the
// parsed-format cache.
TEST(LogConcurrency, SixteenThreadsSkippedAndDeliveredRecords) {
  constexpr int kThreads = 16;
  constexpr int kRecords = 2000;
  RecordingLogHandler warnings({vrd::LOG_WARNING});
  std::atomic<int> failures{0};
  {
    ScopedLogHandler scope(warnings, vrd::LOG_INFO);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, &failures] {
        for (int i = 0; i < kRecords; ++i) {
          // A few shared formats and, every third record, one of this
          // thread's own, more than the cache of one thread keeps.
          const std::string format =
              i % 3 == 0 ? "own " + std::to_string(t) + "." + std::to_string(i % 400) + " %1% %2%" : "shared %1% %2%";
          const std::wstring head =
              i % 3 == 0 ? L"own " + std::to_wstring(t) + L"." + std::to_wstring(i % 400) + L" " : L"shared ";
          const std::wstring expected = head + std::to_wstring(t) + L" r" + std::to_wstring(i);
          bool ok = true;
          for (vrd::LogLevel level : {vrd::LOG_DEBUG, vrd::LOG_INFO}) {
            MessageFormatter f(level, format);
            f % t % (L"r" + std::to_wstring(i));
            try {
              f % 0;
              ok = false;
            } catch (const boost::io::too_many_args& e) {
              ok = ok && e.get_cur() == 2 && e.get_expected() == 2;
            }
            ok = ok && f.getMessage() == expected;
          }
          try {
            MessageFormatter(vrd::LOG_DEBUG, format + " %");
            ok = false;
          } catch (const boost::io::bad_format_string&) {
          }
          vrdx::LogFormatter(vrd::LOG_WARNING, format) % t % (L"r" + std::to_wstring(i));
          if (!ok)
            failures.fetch_add(1);
        }
      });
    for (auto& thread : threads)
      thread.join();
  }
  EXPECT_EQ(0, failures.load());
  std::vector<std::wstring> texts = warnings.texts();
  ASSERT_EQ(size_t(kThreads * kRecords), texts.size());
  std::vector<std::wstring> expected;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRecords; ++i)
      expected.push_back(
          (i % 3 == 0 ? L"own " + std::to_wstring(t) + L"." + std::to_wstring(i % 400) + L" " : L"shared ") +
          std::to_wstring(t) + L" r" + std::to_wstring(i));
  std::sort(texts.begin(), texts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, texts);
}

} // namespace
