//===- core/generation/ShapeTreeRelease.cpp - Releasing trees on workers --===//
#include "core/generation/ShapeTreeRelease.h"

#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"

#include "util/threads/ThreadedExecutor.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

/// Below this many shapes a hand-off costs more than the deletes it spreads.
constexpr size_t kParallelReleaseMinimum = 2048;
/// Shapes per command: small enough that the executor's even-share
/// distribution keeps every worker busy, large enough to be worth a command.
constexpr size_t kShapesPerCommand = 64;

/// Deletes the shapes of [first, last), nulling each entry, so that whatever
/// was not reached is still known afterwards.
void deleteShapes(Shape** first, Shape** last) {
  for (Shape** at = first; at != last; ++at) {
    delete *at;
    *at = nullptr;
  }
}

/// Deletes one slice of the shapes a tree handed over.
class DeleteShapesCmd final : public util::ThreadedExecutor::Command {
public:
  DeleteShapesCmd(Shape** first, Shape** last) : mFirst(first), mLast(last) {}

  bool run() override {
    deleteShapes(mFirst, mLast);
    return true;
  }

private:
  Shape** mFirst;
  Shape** mLast;
};

/// Shapes a piece of side work deletes: a few microseconds, the longest a
/// run that comes back meanwhile waits to be merged.
constexpr size_t kShapesPerPiece = 4;
/// Entries a thread claims of a retired list at a time: one shared count
/// changes once per so many deletes.
constexpr size_t kShapesPerClaim = 64;

/// Claims of retired lists are told apart by these, so that a thread never
/// mistakes its claim of an earlier list for one of the list held now.
std::atomic<uint64_t> gNextGeneration{1};

/// The range of a retired list the calling thread deletes from.
struct RetiredClaim {
  uint64_t generation = 0;
  size_t first = 0;
  size_t next = 0;
  size_t last = 0;
};
thread_local RetiredClaim tClaim;

/// True when the workers of \p executor are to delete \p count shapes.
bool deleteOnWorkers(const util::ThreadedExecutor* executor, size_t count) {
  return executor != nullptr && executor->getWorkerCount() != 0 && executor->isIdle() &&
         count >= kParallelReleaseMinimum;
}

/// Deletes every shape of \p shapes on the idle executor's workers, or here
/// when the commands cannot be made; \p shapes holds nulls afterwards.
void deleteShapesOnWorkers(std::vector<Shape*>& shapes, util::ThreadedExecutor& executor) noexcept {
  const size_t count = shapes.size();
  std::vector<DeleteShapesCmd> commands;
  std::vector<util::ThreadedExecutor::Command*> list;
  try {
    commands.reserve((count + kShapesPerCommand - 1) / kShapesPerCommand);
    list.reserve(commands.capacity());
  } catch (...) {
    deleteShapes(shapes.data(), shapes.data() + count);
    return;
  }
  for (size_t first = 0; first < count; first += kShapesPerCommand)
    commands.emplace_back(shapes.data() + first, shapes.data() + std::min(count, first + kShapesPerCommand));
  for (DeleteShapesCmd& command : commands)
    list.push_back(&command);
  // Deleting shapes needs no scratch state: no caches.
  const std::vector<util::ThreadedExecutor::ThreadCache*> caches;
  try {
    // The executor was idle, so everything that comes back is ours.
    uint64_t outstanding = list.size();
    while (outstanding != 0) {
      executor.execute(list, caches);
      outstanding -= std::min<uint64_t>(outstanding, list.size());
      list.clear();
    }
  } catch (...) {
    // Nothing may still run on the slices when the rest is deleted here: a
    // broken executor answers only once its live workers are idle, and the
    // dead one touches nothing any more.
    try {
      for (;;) {
        list.clear();
        executor.execute(list, caches);
        if (list.empty())
          break;
      }
    } catch (...) {
    }
  }
  // What no command reached (after a failure) goes here.
  deleteShapes(shapes.data(), shapes.data() + count);
}

} // namespace

void releaseShapeTree(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept {
  if (tree == nullptr || tree.use_count() != 1 || !deleteOnWorkers(executor, tree->getIdTable().size())) {
    tree.reset();
    return;
  }
  std::vector<Shape*> shapes = tree->takeShapes();
  tree.reset();
  deleteShapesOnWorkers(shapes, *executor);
}

RetiredShapes::~RetiredShapes() {
  deleteAll(nullptr);
}

void RetiredShapes::retire(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept {
  deleteAll(executor);
  if (tree == nullptr || tree.use_count() != 1 || executor == nullptr || executor->getWorkerCount() == 0 ||
      tree->getIdTable().size() < kParallelReleaseMinimum) {
    releaseShapeTree(tree, executor);
    return;
  }
  // Moved in: the empty list takes the table's storage without allocating.
  mShapes = tree->takeShapes();
  mUnclaimed.store(0, std::memory_order_relaxed);
  mWorkedThrough.store(0, std::memory_order_relaxed);
  mGeneration = gNextGeneration.fetch_add(1, std::memory_order_relaxed);
  tree.reset();
}

void RetiredShapes::deleteAll(util::ThreadedExecutor* executor) noexcept {
  // Claimed ranges may hold shapes their threads did not reach: every entry
  // that is not null goes. Once the pieces went through the whole list, a
  // look at each entry would only pull the list back from the cores that
  // emptied it.
  if (mWorkedThrough.load(std::memory_order_relaxed) != mShapes.size()) {
    if (deleteOnWorkers(executor, size()))
      deleteShapesOnWorkers(mShapes, *executor);
    else
      deleteShapes(mShapes.data(), mShapes.data() + mShapes.size());
  }
  mShapes.clear();
  mUnclaimed.store(0, std::memory_order_relaxed);
  mWorkedThrough.store(0, std::memory_order_relaxed);
  // What any thread still claims belongs to the list just emptied.
  mGeneration = 0;
}

size_t RetiredShapes::size() const {
  return mShapes.size() - std::min(mShapes.size(), mUnclaimed.load(std::memory_order_relaxed));
}

size_t RetiredShapes::deleteClaimed(size_t count) {
  if (mGeneration == 0)
    return 0;
  RetiredClaim& claim = tClaim;
  size_t deleted = 0;
  while (deleted < count) {
    if (claim.generation != mGeneration || claim.next == claim.last) {
      const size_t size = mShapes.size();
      if (mUnclaimed.load(std::memory_order_relaxed) >= size)
        break;
      const size_t first = mUnclaimed.fetch_add(kShapesPerClaim, std::memory_order_relaxed);
      if (first >= size)
        break;
      claim = RetiredClaim{mGeneration, first, first, std::min(size, first + kShapesPerClaim)};
    }
    // Empty slots (the id table's unused ones) do not count as deletes.
    Shape*& entry = mShapes[claim.next++];
    if (entry != nullptr) {
      delete entry;
      entry = nullptr;
      ++deleted;
    }
    if (claim.next == claim.last)
      mWorkedThrough.fetch_add(claim.last - claim.first, std::memory_order_relaxed);
  }
  return deleted;
}

bool RetiredShapes::runPiece() {
  return deleteClaimed(kShapesPerPiece) != 0;
}

void RetiredShapes::runWorkerPiece() {
  (void)deleteClaimed(1);
}
