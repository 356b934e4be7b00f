//===- tests/core/generation/ShapeTreeConcurrencyTest.cpp - Driving workers ===//
#include "DriverFixtures.h"

#include "core/generation/ShapeTreeGeneration.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/processor/BuiltinDispatch.h"

#include "util/RuntimeErrorST.h"
#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Trees of the branching rule for seeds 0 ... count - 1 on \p workers.
std::string branchTrees(uint64_t workers, uint32_t count) {
  util::ThreadedExecutor executor(workers);
  std::string dumps;
  for (uint32_t seed = 0; seed < count; ++seed)
    dumps += vrddrv::dumpTree(
        *generateShapeTree(executor, vrddrv::makeContext(L"Default$Start()V", {}, seed), false, false));
  EXPECT_TRUE(executor.clear());
  return dumps;
}

// Test that runs are merged in the order they were handed out: ids, records
// and leaf order are the same whatever the number of workers.
TEST(ShapeTreeConcurrencyTest, TreesDoNotDependOnTheWorkerCount) {
  const std::string inline0 = branchTrees(0, 1000);
  EXPECT_NE(inline0.find("Branch"), std::string::npos);
  EXPECT_EQ(branchTrees(1, 1000), inline0);
  EXPECT_EQ(branchTrees(8, 1000), inline0);
}

const SRB::Method* gHookRule = nullptr;
/// A rule that leaves a second shape on its stack.
void leaveShapeRow(Processor& processor, BuiltinArguments&, BuiltinResult&) {
  if (processor.mShapeStack.top(false)->mRule == gHookRule)
    processor.mShapeStack.push(std::make_unique<Shape>());
}

// Test an exception while runs are merged: every command still out comes
// back before it leaves, so nothing runs on released state, the executor is
// clear afterwards and derives the next tree.
TEST(ShapeTreeConcurrencyTest, MergeFailureWaitsForTheRunsStillOut) {
  gHookRule = vrddrv::driverModel()->findMethod(L"Default$Hook()V");
  ScopedBuiltinHandler hook(BuiltinDispatch::findRow("touches", ""), &leaveShapeRow);
  util::ThreadedExecutor executor(2);
  for (int round = 0; round < 3; ++round) {
    try {
      generateShapeTree(executor, vrddrv::makeContext(L"Default$Many()V"), false, false);
      ADD_FAILURE() << "no exception";
    } catch (const util::RuntimeErrorST& e) {
      EXPECT_STREQ(e.what(), "Shape stack not empty after execution of rule 'Hook', still contains 2 elements!");
    }
    EXPECT_TRUE(executor.clear());
  }
  const auto tree = generateShapeTree(executor, vrddrv::makeContext(L"Default$Final()V"), false, false);
  EXPECT_EQ(tree->getLeaves().size(), 1u);
}

/// A command that finishes late.
class SlowCommand final : public util::ThreadedExecutor::Command {
public:
  bool run() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
  }
};
class QuickCommand final : public util::ThreadedExecutor::Command {
public:
  bool run() override { return true; }
};

// Test an executor that still holds finished commands of an earlier
// submitter: the derivation says so at error level and goes on.
TEST(ShapeTreeConcurrencyTest, UnclearExecutorIsReportedAndUsed) {
  util::ThreadedExecutor executor(2);
  // Worker 0 gets the two quick ones, worker 1 the slow one, which is still
  // running when the quick ones come back.
  QuickCommand quick[2];
  std::vector<util::ThreadedExecutor::Command*> batch{&quick[0], &quick[1], new SlowCommand};
  std::vector<util::ThreadedExecutor::ThreadCache*> caches(2, nullptr);
  executor.execute(batch, caches);
  ASSERT_EQ(batch, (std::vector<util::ThreadedExecutor::Command*>{&quick[0], &quick[1]}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  vrdtest::RecordingLogHandler handler;
  std::unique_ptr<ShapeTree> tree;
  {
    vrdtest::ScopedLogHandler scope(handler, vrd::LOG_ERROR);
    tree = generateShapeTree(executor, vrddrv::makeContext(L"Default$Final()V"), false, false);
  }
  EXPECT_EQ(handler.texts(),
            std::vector<std::wstring>{L"ThreadExecutor was not in a clear state! Check for previous errors!"});
  EXPECT_EQ(tree->getLeaves().size(), 1u);
}

} // namespace
