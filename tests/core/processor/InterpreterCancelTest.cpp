//===- tests/core/processor/InterpreterCancelTest.cpp - Stopping endless code ===//
#include "InterpreterFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Test that an endless loop stops soon after another thread asks the
// processor to cancel, with the run's error.
TEST(InterpreterCancelTest, EndlessLoopStopsWhenCancelled) {
  vrdinterp::ModelBuilder model;
  // 0: dconst_1; 1: pop2; 2: goto_w -2 (back to 0)
  SRB::Method* loop = model.method(L"Spin", L"()V", {15, 88, 200, 0xFF, 0xFF, 0xFF, 0xFE});
  vrdproc::TestProcessor processor(vrdproc::makeContext(), nullptr);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    processor.requestCancel();
  });
  const auto start = std::chrono::steady_clock::now();
  std::string text;
  try {
    vrdinterp::invoke(processor, *loop);
  } catch (const std::runtime_error& e) {
    text = e.what();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  canceller.join();
  EXPECT_EQ(text, "SPU: run cancelled.");
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

} // namespace
