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
class OcclusionSet;
} // namespace vrd

namespace vrdx {

class InitialShape;

/// What the encoders of one generate call share: the initial shapes, their
/// occlusion handles and sets, the callbacks and the cache. Nothing here is
/// owned. The accessors taking an index do not check it: it must be below
/// getInitialShapeCount().
class VRD_API GenerateContext {
public:
  virtual ~GenerateContext();

  size_t getInitialShapeCount() const { return mInitialShapes.size(); }
  /// The i-th initial shape; null where the host passed none.
  const InitialShape* getInitialShape(size_t i) const { return mInitialShapes[i]; }
  /// The i-th occlusion handle; 0 where none was given.
  uint64_t getOcclusionHandle(size_t i) const { return mOcclusionHandles[i]; }
  vrd::Callbacks* getCallbacks() const { return mCallbacks; }
  vrd::Cache* getCache() { return mCache; }
  const vrd::Cache* getCache() const { return mCache; }
  /// The occlusion sets of the i-th initial shape.
  const std::vector<const vrd::OcclusionSet*>& getOcclusionSets(size_t i) const { return mOcclusionSets[i]; }

protected:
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
