//===- core/generation/ShapeTreeRelease.h - Releasing trees on workers ----===//
#ifndef VRD_CORE_GENERATION_SHAPETREERELEASE_H
#define VRD_CORE_GENERATION_SHAPETREERELEASE_H

#include "util/threads/ThreadedExecutor.h"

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

/// The shapes of a released tree, deleted by the thread that derives the
/// next tree while it waits for its workers. Deleting a large tree holds up
/// every worker even when they share the deletes, as each delete frees memory
/// that other threads allocated and counts down handles that every shape
/// shares; the deriving thread, though, spends most of a derivation waiting
/// for runs to come back. Set it as the side work of the executor that
/// derives. Used by one thread.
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

  size_t size() const { return mShapes.size(); }

private:
  std::vector<Shape*> mShapes;
};

#endif // VRD_CORE_GENERATION_SHAPETREERELEASE_H
