//===- tests/core/callbacks/OutputCallbacksConcurrencyTest.cpp ------------===//
#include "CallbacksTestSupport.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using vrd::SimpleOutputCallbacks;

// Lets eight threads work on one shared callbacks object and checks that their outputs arrive
// complete and unmixed. Names and contents derive from the thread and output numbers, so the
// checks can rebuild what an output must hold. Workers note failures in their own lists, and the
// main thread joins them before it looks at lists, files or blocks.
constexpr int kThreads = 8;
constexpr int kOutputsPerThread = 20;

// Thread 3 and output 7 give "t3/o7.txt". The memory test parses this form back into numbers, so
// both must change together.
std::wstring outputName(int thread, int output) {
  return L"t" + std::to_wstring(thread) + L"/o" + std::to_wstring(output) + L".txt";
}

// Must match writeOutputs: 50 equal lines, with "\r\n" where the writer passes "\n".
std::string expectedText(int thread, int output) {
  std::string text;
  for (int line = 0; line < 50; ++line)
    text += "thread " + std::to_string(thread) + " output " + std::to_string(output) + "\r\n";
  return text;
}

// Each thread opens, writes and closes its own outputs.
void writeOutputs(SimpleOutputCallbacks& cb, int thread, std::vector<std::string>& failures) {
  for (int output = 0; output < kOutputsPerThread; ++output) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const uint64_t h = cb.open(L"enc", vrd::CT_STRING, outputName(thread, output).c_str(),
                               SimpleOutputCallbacks::SE_UTF8, SimpleOutputCallbacks::REPLACE, &status);
    if (h == 0) {
      failures.push_back("open failed");
      // Without a handle there is nothing to write or close.
      continue;
    }
    const std::wstring line = L"thread " + std::to_wstring(thread) + L" output " + std::to_wstring(output) + L"\n";
    for (int i = 0; i < 50; ++i)
      if (cb.write(h, line.c_str()) != vrd::STATUS_OK)
        failures.push_back("write failed");
    // The thread number is passed as shape index, which lets the memory test check that each block
    // received the indices of its own thread.
    const size_t index = static_cast<size_t>(thread);
    if (cb.close(h, &index, 1) != vrd::STATUS_OK)
      failures.push_back("close failed");
  }
}

void runThreads(SimpleOutputCallbacks& cb) {
  // Sized before the threads start, so the outer vector never moves and each thread changes only
  // its own element.
  std::vector<std::vector<std::string>> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&cb, &failures, t] { writeOutputs(cb, t, failures[t]); });
  for (std::thread& t : threads)
    t.join();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  for (const auto& f : failures)
    EXPECT_TRUE(f.empty()) << f.front();
}

// Test that 8 threads opening, writing and closing their own file outputs on one object get complete files.
TEST(OutputCallbacksConcurrency, FileOutputs) {
  vrdtest::TempFolder temp;
  vrdtest::ObjectPtr<vrd::FileOutputCallbacks> cb(vrd::FileOutputCallbacks::create(
      util::toUTF16FromOSNarrow(temp.path().string()).c_str(), SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
  runThreads(*cb);
  for (int t = 0; t < kThreads; ++t)
    for (int o = 0; o < kOutputsPerThread; ++o)
      EXPECT_EQ(vrdtest::readFile(temp.path() / util::toOSNarrowFromUTF16(outputName(t, o))), expectedText(t, o));
}

// Test that 8 threads opening, writing and closing their own memory outputs on one object get complete blocks.
TEST(OutputCallbacksConcurrency, MemoryOutputs) {
  vrdtest::ObjectPtr<vrd::MemoryOutputCallbacks> cb(
      vrd::MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
  runThreads(*cb);
  ASSERT_EQ(cb->getNumBlocks(), size_t(kThreads * kOutputsPerThread));
  int found = 0;
  for (size_t b = 0; b < cb->getNumBlocks(); ++b) {
    const std::string name = util::toOSNarrowFromUTF16(cb->getBlockName(b));
    // Reads a single digit, which is enough for up to ten threads. For "t3/o17.txt" it gives 3,
    // and the next line gives 17, as stoi stops at the dot.
    const int t = name[1] - '0';
    const int o = std::stoi(name.substr(name.find("/o") + 2));
    size_t size = 0;
    const uint8_t* data = cb->getBlock(b, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), expectedText(t, o));
    ASSERT_EQ(cb->getBlockInitialShapeIndexCount(b), 1u);
    EXPECT_EQ(cb->getBlockInitialShapeIndices(b)[0], size_t(t));
    ++found;
  }
  EXPECT_EQ(found, kThreads * kOutputsPerThread);
}

} // namespace
