//===- core/generation/ShapeTreeRelease.h - Releasing trees on workers ----===//
#ifndef VRD_CORE_GENERATION_SHAPETREERELEASE_H
#define VRD_CORE_GENERATION_SHAPETREERELEASE_H

#include <memory>

class ShapeTree;

namespace util {
class ThreadedExecutor;
} // namespace util

/// Lets \p tree go (it is null afterwards). When this was its last owner and
/// the tree is large, the idle executor's workers delete its shapes in
/// slices while the calling thread waits: one thread deleting the shapes of
/// a big tree alone would hold up the next derivation for a good part of the
/// time the derivation took. A busy or broken executor, no workers or a small
/// tree: the tree is released here.
void releaseShapeTree(std::shared_ptr<ShapeTree>& tree, util::ThreadedExecutor* executor) noexcept;

#endif // VRD_CORE_GENERATION_SHAPETREERELEASE_H
