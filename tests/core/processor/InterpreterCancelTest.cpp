//===- tests/core/processor/InterpreterCancelTest.cpp - Stopping endless code ===//
#include "InterpreterFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Test that an endless loop stops after another thread asks the processor to
// cancel, with the run's error. A loop that never looks at the request hangs
// until the test's timeout, so no clock is needed here.
TEST(InterpreterCancelTest, EndlessLoopStopsWhenCancelled) {
  vrdinterp::ModelBuilder model;
  // 0: dconst_1; 1: pop2; 2: goto_w -2 (back to 0)
  SRB::Method* loop = model.method(L"Spin", L"()V", {15, 88, 200, 0xFF, 0xFF, 0xFF, 0xFE});
  vrdproc::TestProcessor processor(vrdproc::makeContext(), nullptr);
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    processor.requestCancel();
  });
  std::string text;
  try {
    vrdinterp::invoke(processor, *loop);
  } catch (const std::runtime_error& e) {
    text = e.what();
  }
  canceller.join();
  EXPECT_EQ(text, "SPU: run cancelled.");
}

} // namespace
