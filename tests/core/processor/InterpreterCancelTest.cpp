//===- tests/core/processor/InterpreterCancelTest.cpp - Stopping endless code ===//
#include "InterpreterFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

/// A watch that cancels the run at its third look.
class CountingWatch final : public RunWatch {
public:
  explicit CountingWatch(Processor& processor) : mProcessor(processor) {}
  void poll() override {
    if (++mLooks == 3)
      mProcessor.requestCancel();
  }
  int mLooks = 0;

private:
  Processor& mProcessor;
};

/// Runs \p loop on \p processor under a CountingWatch: the error text the
/// run ends with, and in \p looks how often the watch looked.
std::string runWatched(Processor& processor, const SRB::Method& loop, int& looks) {
  CountingWatch watch(processor);
  processor.setRunWatch(&watch);
  std::string text;
  try {
    vrdinterp::invoke(processor, loop);
  } catch (const std::runtime_error& e) {
    text = e.what();
  }
  processor.setRunWatch(nullptr);
  looks = watch.mLooks;
  return text;
}

// Test the watch of a run on the thread that answers to the host: an
// endless loop, whether of jumps or of calls, lets it look once per
// kStopChecksPerLook stop checks, and what it asks for ends the run.
// Without a watch nothing is looked at.
TEST(InterpreterCancelTest, RunLetsItsWatchLook) {
  vrdinterp::ModelBuilder model;
  // 0: goto_w 0 (itself)
  SRB::Method* jumps = model.method(L"Jumps", L"()V", {200, 0, 0, 0, 0});
  // 0: return
  SRB::Method* leaf = model.method(L"Leaf", L"()V", {177});
  const uint16_t leafRef = model.addMethodRef(model.mThis, L"Leaf", L"()V", leaf);
  // 0: invokestatic Leaf; 3: goto_w -3 (back to 0)
  SRB::Method* calls = model.method(L"Calls", L"()V",
                                    {184, vrdinterp::hi(leafRef), vrdinterp::lo(leafRef), 200, 0xFF, 0xFF, 0xFF, 0xFD});
  for (SRB::Method* loop : {jumps, calls}) {
    vrdproc::TestProcessor processor(vrdproc::makeContext(), nullptr);
    int looks = 0;
    EXPECT_EQ(runWatched(processor, *loop, looks), "SPU: run cancelled.");
    EXPECT_EQ(looks, 3);
  }
}

// Test that a cancelled loop leaves the stack and the frame's pc as the
// failing branch found them: the double pushed before the loop on the stack,
// the pc past the branch's operands (whether the loop ran verified or not).
TEST(InterpreterCancelTest, CancelledLoopLeavesStackAndPcAtTheBranch) {
  vrdinterp::ModelBuilder model;
  // 0: dconst_1; 1: goto_w 0 (itself)
  SRB::Method* loop = model.method(L"Held", L"()V", {15, 200, 0, 0, 0, 0});
  vrdproc::TestProcessor processor(vrdproc::makeContext(), nullptr);
  int looks = 0;
  EXPECT_EQ(runWatched(processor, *loop, looks), "SPU: run cancelled.");
  EXPECT_EQ(processor.mOperandStack.doubles(), (std::vector<double>{1.0}));
  EXPECT_EQ(processor.mOperandStack.depth(), 1u);
  ASSERT_EQ(processor.mFrameStack.size(), 1u);
  EXPECT_EQ(processor.mFrameStack.back()->mPc, 6);
}

} // namespace
