//===- tests/core/generation/ShapeTreeReleaseTest.cpp - Releasing trees ---===//
#include "DriverFixtures.h"

#include "core/generation/ShapeTreeRelease.h"
#include "core/tracking/GTNode.h"

#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

/// Where the shapes of a tree were deleted: deletions per thread.
struct Deletions {
  std::mutex mutex;
  std::map<std::thread::id, int> perThread;

  int total() {
    std::lock_guard<std::mutex> lock(mutex);
    int sum = 0;
    for (const auto& entry : perThread)
      sum += entry.second;
    return sum;
  }
  int elsewhere() {
    std::lock_guard<std::mutex> lock(mutex);
    int sum = 0;
    for (const auto& entry : perThread)
      sum += entry.first != std::this_thread::get_id() ? entry.second : 0;
    return sum;
  }
};

/// Held by one shape only, so its end is that shape's deletion.
class WitnessNode final : public GTNode {
public:
  explicit WitnessNode(Deletions& deletions) : mDeletions(deletions) {}
  ~WitnessNode() override {
    std::lock_guard<std::mutex> lock(mDeletions.mutex);
    ++mDeletions.perThread[std::this_thread::get_id()];
  }

private:
  Deletions& mDeletions;
};

/// A root with \p shapes - 1 children, each shape witnessed.
std::shared_ptr<ShapeTree> witnessedTree(int shapes, Deletions& deletions) {
  auto tree = std::make_shared<ShapeTree>(vrddrv::makeContext(L"Default$Final()V"));
  tree->getRoot()->setGTNode(std::make_shared<WitnessNode>(deletions));
  for (int i = 1; i < shapes; ++i) {
    auto shape = std::make_unique<Shape>();
    shape->setGTNode(std::make_shared<WitnessNode>(deletions));
    tree->addShape(tree->getRoot(), shape.release());
  }
  return tree;
}

/// Retires a new tree of \p shapes into \p retired, which holds the rest of
/// one whose deletions \p deletions counts: all of those go first, and the
/// new shapes stay until deleteAll().
void expectNextRetireDeletesTheRest(RetiredShapes& retired, util::ThreadedExecutor& executor, Deletions& deletions,
                                    int shapes) {
  Deletions nextDeletions;
  std::shared_ptr<ShapeTree> next = witnessedTree(shapes, nextDeletions);
  retired.retire(next, &executor);
  EXPECT_EQ(deletions.total(), shapes);
  EXPECT_EQ(nextDeletions.total(), 0);
  retired.deleteAll(nullptr);
  EXPECT_EQ(nextDeletions.total(), shapes);
}

class ReturningCommand final : public util::ThreadedExecutor::Command {
public:
  bool run() override { return true; }
};

/// Stays on its worker until let go.
class HeldBackCommand final : public util::ThreadedExecutor::Command {
public:
  bool run() override {
    while (!mLetGo.load())
      std::this_thread::yield();
    return true;
  }
  std::atomic<bool> mLetGo{false};
};

// Test that a large tree nobody else holds is deleted by the workers, each
// shape once, and that every other case deletes it on the calling thread
// (or not at all while someone still holds it), leaving the executor as it
// was.
TEST(ShapeTreeReleaseTest, LargeSoleTreesAreDeletedByTheWorkers) {
  enum class Executor { None, NoWorkers, FourIdle, FourBusy };
  struct Case {
    const char* name;
    Executor executor;
    int shapes;
    bool sharedElsewhere;
    bool onWorkers;
  };
  const Case cases[] = {
      {"large tree, idle workers", Executor::FourIdle, 5000, false, true},
      {"small tree", Executor::FourIdle, 100, false, false},
      {"no executor", Executor::None, 5000, false, false},
      {"executor without workers", Executor::NoWorkers, 5000, false, false},
      {"a command still out", Executor::FourBusy, 5000, false, false},
      {"another owner", Executor::FourIdle, 5000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<util::ThreadedExecutor> executor;
    if (c.executor != Executor::None)
      executor = std::make_unique<util::ThreadedExecutor>(c.executor == Executor::NoWorkers ? 0 : 4);
    HeldBackCommand held;
    ReturningCommand quick;
    std::vector<util::ThreadedExecutor::Command*> busy;
    if (c.executor == Executor::FourBusy) {
      // One command each for workers 0 and 1; only the quick one can come
      // back before the release.
      busy = {&held, &quick};
      executor->execute(busy, {});
      ASSERT_EQ(busy, std::vector<util::ThreadedExecutor::Command*>{&quick});
    }
    Deletions deletions;
    std::shared_ptr<ShapeTree> tree = witnessedTree(c.shapes, deletions);
    std::shared_ptr<ShapeTree> other = c.sharedElsewhere ? tree : nullptr;

    releaseShapeTree(tree, executor.get());

    EXPECT_EQ(tree, nullptr);
    if (c.sharedElsewhere) {
      EXPECT_EQ(deletions.total(), 0);
      EXPECT_EQ(other->getIdTable().size(), static_cast<size_t>(c.shapes) + 1);
      other.reset();
    }
    EXPECT_EQ(deletions.total(), c.shapes);
    if (c.onWorkers)
      EXPECT_EQ(deletions.elsewhere(), c.shapes);
    else
      EXPECT_EQ(deletions.elsewhere(), 0);
    if (c.executor == Executor::FourBusy) {
      // What was still out comes back to its submitter, not to the release.
      held.mLetGo.store(true);
      busy.clear();
      executor->execute(busy, {});
      EXPECT_EQ(busy, std::vector<util::ThreadedExecutor::Command*>{&held});
    }
    if (executor != nullptr) {
      EXPECT_TRUE(executor->isIdle());
    }
  }
}

// Test that a large tree nobody else holds is kept to be deleted piece by
// piece on the calling thread while an executor with workers would wait,
// that what is still held goes before the next tree is kept, and that every
// other tree is released as releaseShapeTree() releases it.
TEST(ShapeTreeReleaseTest, RetiredShapesAreDeletedInPiecesOrAllAtOnce) {
  struct Case {
    const char* name;
    uint64_t workers;
    int shapes;
    bool sharedElsewhere;
    bool kept;
  };
  const Case cases[] = {
      {"large sole tree", 4, 5000, false, true},
      {"small tree", 4, 100, false, false},
      {"executor without workers", 0, 5000, false, false},
      {"another owner", 4, 5000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::ThreadedExecutor executor(c.workers);
    Deletions deletions;
    std::shared_ptr<ShapeTree> tree = witnessedTree(c.shapes, deletions);
    std::shared_ptr<ShapeTree> other = c.sharedElsewhere ? tree : nullptr;
    RetiredShapes retired;

    retired.retire(tree, &executor);

    EXPECT_EQ(tree, nullptr);
    const int left = c.sharedElsewhere ? 0 : c.kept ? 0 : c.shapes;
    EXPECT_EQ(deletions.total(), left);
    EXPECT_EQ(retired.size(), c.kept ? static_cast<size_t>(c.shapes) + 1 : 0u) << "the id table with its null slot";
    if (!c.kept) {
      EXPECT_FALSE(retired.runPiece());
      continue;
    }
    EXPECT_TRUE(retired.runPiece());
    const int perPiece = deletions.total();
    EXPECT_GT(perPiece, 0);
    EXPECT_LT(perPiece, 100) << "a piece is short";
    EXPECT_TRUE(retired.runPiece());
    EXPECT_TRUE(retired.runPiece());
    const int inPieces = 3 * perPiece;
    EXPECT_EQ(deletions.total(), inPieces);
    EXPECT_EQ(deletions.elsewhere(), 0);

    // The next tree is kept once the shapes still held are gone, on the
    // workers.
    Deletions nextDeletions;
    std::shared_ptr<ShapeTree> next = witnessedTree(c.shapes, nextDeletions);
    retired.retire(next, &executor);
    EXPECT_EQ(deletions.total(), c.shapes);
    EXPECT_EQ(deletions.elsewhere(), c.shapes - inPieces);
    EXPECT_EQ(nextDeletions.total(), 0);
    EXPECT_TRUE(executor.isIdle());

    retired.deleteAll(nullptr);
    EXPECT_EQ(nextDeletions.total(), c.shapes);
    EXPECT_EQ(nextDeletions.elsewhere(), 0);
    EXPECT_FALSE(retired.runPiece());
  }
}

// Test that a retired list goes whole with the next retire wherever the
// pieces stopped: untouched, inside a claim, inside the last claim once every
// entry was claimed, or after going all the way through. Every shape is
// deleted exactly once.
TEST(ShapeTreeReleaseTest, RetiredListsGoWholeWhereverThePiecesStopped) {
  constexpr int kShapes = 5000;
  struct Case {
    const char* name;
    int deletedInPieces; // at least this many; -1: every shape
  };
  const Case cases[] = {
      {"no piece", 0},
      {"inside the first claim", 20},
      {"inside the last claim", kShapes - 4},
      {"all the way through", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::ThreadedExecutor executor(2);
    Deletions deletions;
    std::shared_ptr<ShapeTree> tree = witnessedTree(kShapes, deletions);
    RetiredShapes retired;
    retired.retire(tree, &executor);
    const int target = c.deletedInPieces < 0 ? kShapes : c.deletedInPieces;
    while (deletions.total() < target && retired.runPiece()) {
    }
    const int inPieces = deletions.total();
    ASSERT_GE(inPieces, target);
    ASSERT_LT(inPieces - target, 4) << "pieces of four";
    if (c.deletedInPieces < 0) {
      EXPECT_FALSE(retired.runPiece());
    }

    expectNextRetireDeletesTheRest(retired, executor, deletions, kShapes);
  }
}

// Test that the shapes of a retired tree are shared out: while it is the
// executor's side work, each worker deletes one before each of its commands
// and the submitting thread deletes pieces while it waits, every shape
// exactly once, none once the side work is taken away, and the rest goes
// with the next retire.
TEST(ShapeTreeReleaseTest, RetiredShapesGoOneBeforeEachWorkerCommand) {
  struct Case {
    const char* name;
    uint64_t workers;
    size_t commands;
  };
  const Case cases[] = {
      {"more commands than shapes", 8, 12000},
      {"fewer commands than shapes", 8, 1000},
      {"one worker", 1, 3000},
  };
  constexpr int kShapes = 5000;
  // The submitter's waits could otherwise delete every shape before a worker
  // starts its first command: they join in once a worker has deleted one.
  struct WorkersFirst final : util::ThreadedExecutor::SideWork {
    WorkersFirst(RetiredShapes& retired, Deletions& deletions) : mRetired(retired), mDeletions(deletions) {}
    bool runPiece() override { return mDeletions.elsewhere() > 0 && mRetired.runPiece(); }
    void runWorkerPiece() override { mRetired.runWorkerPiece(); }
    RetiredShapes& mRetired;
    Deletions& mDeletions;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::ThreadedExecutor executor(c.workers);
    Deletions deletions;
    std::shared_ptr<ShapeTree> tree = witnessedTree(kShapes, deletions);
    RetiredShapes retired;
    retired.retire(tree, &executor);
    ASSERT_EQ(deletions.total(), 0);

    std::vector<ReturningCommand> commands(c.commands);
    // Hands the first \p count commands out as the derivation does, at most
    // 20 per worker and one more out, until all are back.
    auto runCommands = [&executor, &commands, &c](size_t count) {
      const std::vector<util::ThreadedExecutor::ThreadCache*> caches;
      std::vector<util::ThreadedExecutor::Command*> list;
      size_t next = 0;
      size_t back = 0;
      while (back < count) {
        for (size_t k = 0; k < 20 * c.workers + 1 && next < count; ++k)
          list.push_back(&commands[next++]);
        executor.execute(list, caches);
        back += list.size();
        list.clear();
      }
    };
    WorkersFirst sideWork(retired, deletions);
    executor.setSideWork(&sideWork);
    runCommands(c.commands);
    executor.setSideWork(nullptr);
    const int shared = deletions.total();
    EXPECT_GT(deletions.elsewhere(), 0) << "the workers deleted shapes";
    EXPECT_LE(shared, kShapes);

    // Without the side work the commands delete nothing.
    runCommands(std::min<size_t>(100, c.commands));
    EXPECT_EQ(deletions.total(), shared);

    expectNextRetireDeletesTheRest(retired, executor, deletions, kShapes);
    EXPECT_TRUE(executor.isIdle());
  }
}

} // namespace
