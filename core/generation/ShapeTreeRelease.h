//===- core/generation/ShapeTreeRelease.h - Releasing trees on workers ----===//
#ifndef VRD_CORE_GENERATION_SHAPETREERELEASE_H
#define VRD_CORE_GENERATION_SHAPETREERELEASE_H

#include "util/threads/ThreadedExecutor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Shape;
class ShapeTree;

/// Lets \p tree go (it is null afterwards). When this was its last owner and
/// the tree is large, the idle executor's workers delete its shapes in
/// slices while the calling thread waits: one thread deleting the shapes of
/// a big tree alone would hold up the next derivation for a good part of the
/// time the derivation took. A busy or broken executor, no workers or a small
/// tree: the tree is released here.
void releaseShapeTree(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept;

/// The shapes of a released tree, deleted while the next tree derives: by
/// the deriving thread while it waits for its workers, and one at a time by
/// each worker before each of its runs. Deleting a large tree at once holds
/// up every worker even when they share the deletes, as each delete frees
/// memory that other threads allocated; spread over the runs, a worker
/// frees blocks that its next runs allocate again, and the deriving thread,
/// whose merges every worker waits for, is left with the deletes its waits
/// have room for. Set it as the side work of the executor that derives.
/// retire(), deleteAll() and size() are called by one thread while no
/// worker runs a command; the pieces by any thread meanwhile.
class RetiredShapes final : public util::ThreadedExecutor::SideWork {
public:
  RetiredShapes() = default;
  /// Deletes the shapes still held.
  ~RetiredShapes() override;
  RetiredShapes(const RetiredShapes&) = delete;
  RetiredShapes& operator=(const RetiredShapes&) = delete;

  /// Lets \p tree go (it is null afterwards) as releaseShapeTree() does,
  /// except that the shapes of a large tree nobody else holds are kept here
  /// when \p executor has workers, for the next derivation to delete. The
  /// shapes still held from before are deleted first (as by deleteAll()).
  void retire(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept;
  /// Deletes every shape still held: on the workers of \p executor when
  /// releaseShapeTree() would use them for as many, else here.
  void deleteAll(util::ThreadedExecutor* executor) noexcept;
  /// Deletes a few of the shapes held; false when none was left.
  bool runPiece() override;
  /// Deletes one of the shapes held, if any is left.
  void runWorkerPiece() override;

  /// The shapes held that no piece has reached yet.
  size_t size() const;

private:
  /// Deletes up to \p count shapes of the calling thread's claim, claiming
  /// the next range when it is used up; answers how many it deleted.
  size_t deleteClaimed(size_t count);

  /// Stays in place while pieces run; a deleted shape's entry is null.
  std::vector<Shape*> mShapes;
  /// The first entry no thread has claimed; threads claim ranges from here.
  std::atomic<size_t> mUnclaimed{0};
  /// Entries of claims that their threads went all the way through: when
  /// they are all of the list, no entry is left to look at.
  std::atomic<size_t> mWorkedThrough{0};
  /// Tells the claims of this list from those of earlier lists: new for
  /// every list held, unique in the process.
  uint64_t mGeneration = 0;
};

#endif // VRD_CORE_GENERATION_SHAPETREERELEASE_H
