//===- vrdx/GenerateContext.h - State of one generate call ----------------===//
#ifndef VRDX_GENERATECONTEXT_H
#define VRDX_GENERATECONTEXT_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrd {
class Cache;
class Callbacks;
class InitialShape;
class OcclusionSet;
} // namespace vrd

namespace vrdx {

class InitialShape;

/// What the encoders of one generate call share: the initial shapes, their
/// occlusion handles and sets, the callbacks and the cache. Nothing here is
/// owned. The accessors taking an index throw std::out_of_range for an index
/// not below getInitialShapeCount().
class VRD_API GenerateContext {
public:
  /// The context of a generate call over the \p count host shapes
  /// \p initialShapes. A shape that is null or not a vrdx::InitialShape is
  /// seen as null. \p occlusionHandles, when not null, holds one handle per
  /// shape (else all are 0). When \p occlusionSets is not null, shape j gets
  /// the next \p occlusionSetCounts[j] sets of it; \p occlusionSetCounts must
  /// then hold one count per shape and the counts must not exceed the sets.
  GenerateContext(const vrd::InitialShape* const* initialShapes, const uint64_t* occlusionHandles, size_t count,
                  vrd::Callbacks* callbacks, vrd::Cache* cache, const vrd::OcclusionSet* const* occlusionSets,
                  const size_t* occlusionSetCounts);
  /// The context of an occluder generation that fills \p occluderSet (may be
  /// null): all handles 0, no occlusion sets per shape.
  GenerateContext(const vrd::InitialShape* const* initialShapes, size_t count, vrd::Callbacks* callbacks,
                  vrd::Cache* cache, vrd::OcclusionSet* occluderSet);
  virtual ~GenerateContext();
  GenerateContext(const GenerateContext&) = delete;
  GenerateContext& operator=(const GenerateContext&) = delete;

  size_t getInitialShapeCount() const { return mInitialShapes.size(); }
  /// The i-th initial shape; null where the host passed none.
  const InitialShape* getInitialShape(size_t i) const;
  /// The i-th occlusion handle; 0 where none was given.
  uint64_t getOcclusionHandle(size_t i) const;
  vrd::Callbacks* getCallbacks() const { return mCallbacks; }
  vrd::Cache* getCache() { return mCache; }
  const vrd::Cache* getCache() const { return mCache; }
  /// The occlusion sets of the i-th initial shape.
  const std::vector<const vrd::OcclusionSet*>& getOcclusionSets(size_t i) const;
  /// The set that an occluder generation fills; null otherwise.
  vrd::OcclusionSet* getOccluderSet() const { return mOccluderSet; }

protected:
  /// Throws std::out_of_range "GenerateContext: initial shape index <i> out
  /// of range (count <n>)" unless \p i < getInitialShapeCount().
  void checkIndex(size_t i) const;

  std::vector<const InitialShape*> mInitialShapes;
  std::vector<uint64_t> mOcclusionHandles;
  vrd::Callbacks* mCallbacks = nullptr;
  vrd::Cache* mCache = nullptr;
  std::vector<std::vector<const vrd::OcclusionSet*>> mOcclusionSets;
  /// The occluder set being built; null unless generating occluders.
  vrd::OcclusionSet* mOccluderSet = nullptr;
};

} // namespace vrdx

#endif // VRDX_GENERATECONTEXT_H
