//===- core/generation/ShapeTreeRelease.cpp - Releasing trees on workers --===//
#include "core/generation/ShapeTreeRelease.h"

#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"

#include "util/threads/ThreadedExecutor.h"

#include <algorithm>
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

} // namespace

void releaseShapeTree(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept {
  if (tree == nullptr || tree.use_count() != 1 || executor == nullptr || executor->getWorkerCount() == 0 ||
      !executor->isIdle() || tree->getIdTable().size() < kParallelReleaseMinimum) {
    tree.reset();
    return;
  }
  const size_t count = tree->getIdTable().size();
  std::vector<DeleteShapesCmd> commands;
  std::vector<util::ThreadedExecutor::Command*> list;
  try {
    commands.reserve((count + kShapesPerCommand - 1) / kShapesPerCommand);
    list.reserve(commands.capacity());
  } catch (...) {
    tree.reset();
    return;
  }
  std::vector<Shape*> shapes = tree->takeShapes();
  tree.reset();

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
      executor->execute(list, caches);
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
        executor->execute(list, caches);
        if (list.empty())
          break;
      }
    } catch (...) {
    }
  }
  // What no command reached (after a failure) goes here.
  deleteShapes(shapes.data(), shapes.data() + shapes.size());
}
