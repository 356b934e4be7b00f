//===- tests/core/generation/ShapeTreeConcurrencyTest.cpp - Driving workers ===//
#include "DriverFixtures.h"

#include "core/generation/CancelQuery.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/processor/BuiltinDispatch.h"
#include "support/TestInitialShapes.h"

#include "util/RuntimeErrorST.h"
#include "util/threads/ThreadedExecutor.h"
#include "util/threads/ThreadedExecutorPool.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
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

/// A command that runs until the test lets it finish, then says so.
class HeldCommand final : public util::ThreadedExecutor::Command {
public:
  HeldCommand(std::shared_future<void> release, std::atomic<bool>& finished)
      : mRelease(std::move(release)), mFinished(finished) {}
  bool run() override {
    mRelease.wait();
    mFinished = true;
    return true;
  }

private:
  std::shared_future<void> mRelease;
  std::atomic<bool>& mFinished;
};
class QuickCommand final : public util::ThreadedExecutor::Command {
public:
  bool run() override { return true; }
};

/// Lets a held command finish once, at the latest when it goes out of scope.
class CommandRelease {
public:
  ~CommandRelease() { give(); }
  std::shared_future<void> future() { return mPromise.get_future().share(); }
  void give() {
    if (!mGiven) {
      mGiven = true;
      mPromise.set_value();
    }
  }

private:
  std::promise<void> mPromise;
  bool mGiven = false;
};

// Test an executor that still holds finished commands of an earlier
// submitter: the derivation says so at error level and goes on.
TEST(ShapeTreeConcurrencyTest, UnclearExecutorIsReportedAndUsed) {
  // Declared before the executor, so that they outlive its workers on every
  // way out of the test; the release is declared after it, so that the held
  // command finishes before the executor waits for its workers.
  QuickCommand quick[2];
  std::atomic<bool> heldFinished{false};
  util::ThreadedExecutor executor(2);
  CommandRelease release;

  // Worker 0 gets the two quick ones, worker 1 the held one: only the quick
  // ones can come back, however late either worker starts.
  std::vector<util::ThreadedExecutor::Command*> batch{&quick[0], &quick[1],
                                                      new HeldCommand(release.future(), heldFinished)};
  std::vector<util::ThreadedExecutor::ThreadCache*> caches(2, nullptr);
  executor.execute(batch, caches);
  ASSERT_EQ(batch, (std::vector<util::ThreadedExecutor::Command*>{&quick[0], &quick[1]}));
  release.give();
  while (!heldFinished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The worker files the command as finished right after its run returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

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

/// A host that says stop (or fails) at its third question.
class ThirdTimeQuery final : public CancelQuery {
public:
  explicit ThirdTimeQuery(bool fail) : mFail(fail) {}
  bool askCancel() override {
    if (++mQuestions < 3)
      return false;
    if (mFail)
      throw std::runtime_error("host gone");
    return true;
  }
  int mQuestions = 0;

private:
  bool mFail;
};

// Test a host that stops endless rules, run on the deriving thread (Spin at
// the root) or on workers (four Spin successors): the rules are cancelled,
// 37 (or what the host threw) leaves once every command is back, and the
// executor is clear and derives the next tree.
TEST(ShapeTreeConcurrencyTest, HostStopsEndlessRules) {
  for (uint64_t workers : {0, 2}) {
    util::ThreadedExecutor executor(workers);
    for (const wchar_t* rule : {L"Default$Spin()V", L"Default$SpinFour()V"}) {
      for (bool fail : {false, true}) {
        const std::string what =
            std::to_string(workers) + " workers, " + std::string(rule, rule + 13) + (fail ? ", failing host" : "");
        ThirdTimeQuery query(fail);
        try {
          generateShapeTree(executor, vrddrv::makeContext(rule), false, false, &query);
          ADD_FAILURE() << "no exception: " << what;
        } catch (const vrdx::StatusException& e) {
          EXPECT_FALSE(fail) << what;
          EXPECT_EQ(e.getStatus(), vrd::STATUS_CANCELED) << what;
        } catch (const std::runtime_error& e) {
          EXPECT_TRUE(fail) << what;
          EXPECT_STREQ(e.what(), "host gone") << what;
        }
        EXPECT_EQ(query.mQuestions, 3) << what;
        EXPECT_TRUE(executor.clear()) << what;
        const auto tree = generateShapeTree(executor, vrddrv::makeContext(L"Default$Final()V"), false, false);
        EXPECT_EQ(tree->getLeaves().size(), 1u) << what;
      }
    }
  }
}

/// A context whose root starts the rule that branches twice down to depth
/// 12 (8191 shapes, 4096 leaves).
std::shared_ptr<DerivationContext> fanContext(uint32_t seed) {
  static const auto fan = testsrb::decodeModel(testsrb::fixtureBytes("Fan"), L"rules/Fan.srb");
  auto context = vrddrv::makeContext(L"Default$Final()V", {}, seed);
  context->mRuleClass = fan;
  {
    Processor initialiser(context, false, false, nullptr);
    context->mRuleSet = initialiser.instantiateRuleset();
  }
  context->mRootShape->setRule(DerivationContext::uncountedReference(context->mRuleSet), fan->findMethod(L"Default$Lot()V"));
  return context;
}

// Test how many commands a derivation has out: never more than 20 per
// worker plus one, all of them while the tree is wide enough, one at a time
// without workers.
TEST(ShapeTreeConcurrencyTest, CommandsOutStayWithinTheBatch) {
  for (uint64_t workers : {0, 1, 4}) {
    auto context = fanContext(1234);
    util::ThreadedExecutor executor(workers);
    uint64_t most = 0;
    const auto tree = generateShapeTree(executor, context, false, false, nullptr,
                                        [&most](uint64_t out) { most = std::max(most, out); });
    EXPECT_EQ(tree->getLeaves().size(), 4096u) << workers;
    EXPECT_EQ(most, 20 * workers + 1) << workers;
  }
}

// Test trees asked for one after another through a generate context, whose
// calling thread deletes the shapes of each tree while the next derives on
// the workers: every tree is the one derived without workers, and the
// executor goes back to its pool idle and clear.
TEST(ShapeTreeConcurrencyTest, TreesReleasedDuringTheNextDerivationLeaveItAlone) {
  constexpr size_t kTrees = 3;
  util::ThreadedExecutor inlineOnly(0);
  std::vector<std::string> expected;
  for (size_t i = 0; i < kTrees; ++i)
    expected.push_back(vrddrv::dumpTree(*generateShapeTree(inlineOnly, fanContext(static_cast<uint32_t>(i)), false, false)));
  for (uint64_t workers : {1, 2, 4}) {
    SCOPED_TRACE(workers);
    std::vector<std::unique_ptr<vrdtest::EmptyInitialShape>> shapes;
    std::vector<const vrd::InitialShape*> pointers;
    for (size_t i = 0; i < kTrees; ++i) {
      shapes.push_back(std::make_unique<vrdtest::EmptyInitialShape>());
      pointers.push_back(shapes.back().get());
    }
    util::ThreadedExecutorPool pool;
    util::ThreadedExecutor* executor = pool.acquire(workers);
    {
      vrdx::GenerateContextImpl context(pointers.data(), nullptr, pointers.size(), nullptr, nullptr, nullptr, nullptr);
      context.setExecutor(&pool, executor);
      context.setTestHooks({[](size_t index) { return fanContext(static_cast<uint32_t>(index)); }, nullptr});
      for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < kTrees; ++i)
          EXPECT_EQ(vrddrv::dumpTree(*context.getShapeTree(i)), expected[i]) << i;
    }
    EXPECT_TRUE(executor->isIdle());
    EXPECT_TRUE(executor->clear());
    EXPECT_EQ(pool.acquire(workers), executor) << "given back to the pool";
    pool.release(executor);
  }
}

// Test wide trees, where many runs come back at once and the freed commands
// are handed out again before the rest is merged: the tree is the same as
// the one derived without workers.
TEST(ShapeTreeConcurrencyTest, WideTreesDoNotDependOnTheWorkerCount) {
  util::ThreadedExecutor inlineOnly(0);
  const std::string expected = vrddrv::dumpTree(*generateShapeTree(inlineOnly, fanContext(7), false, false));
  ASSERT_NE(expected.find("leaves"), std::string::npos);
  for (uint64_t workers : {1, 2, 4}) {
    util::ThreadedExecutor executor(workers);
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(vrddrv::dumpTree(*generateShapeTree(executor, fanContext(7), false, false)), expected) << workers;
    EXPECT_TRUE(executor.clear()) << workers;
  }
}

} // namespace
