//===- util/MeshLazyData.h - Derived data of a mesh, computed on first use //
#ifndef UTIL_MESHLAZYDATA_H
#define UTIL_MESHLAZYDATA_H

#include "util/GeometryUtils.h"
#include "vrd/Export.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace util {

/// Undirected edge key ((max << 32) | min) -> number of face sides along it.
using EdgeUseMap = std::map<uint64_t, uint32_t>;

/// A mesh's lazily derived data. Every reader takes mMutex for its whole
/// check-compute-store step; the mutex is not recursive, so no query that
/// computes lazily may run while it is held. Never copied: a copy or an
/// assignment target starts (or ends) with every item absent.
class VRD_API MeshLazyData {
public:
  std::mutex mMutex;
  /// The box of the vertex coordinates; null until computed.
  std::unique_ptr<BoundingBox> mBoundingBox;
  /// 1 when mClosed holds the closed-surface answer.
  uint8_t mClosedKnown = 0;
  uint8_t mClosed = 0;
  /// The edge-use map of the faces; null until built.
  std::unique_ptr<EdgeUseMap> mEdgeMap;
  /// Keys of the occlusion caches (one per cache kind 0-4); only freed here.
  std::unique_ptr<std::array<uint64_t, 5>> mOcclusionKeys;

  MeshLazyData() = default;
  MeshLazyData(const MeshLazyData&) {}
  /// Drops this object's items; nothing is taken from \p other.
  MeshLazyData& operator=(const MeshLazyData& other);
  /// Clears the items under the lock before the mutex goes.
  ~MeshLazyData();

  /// Under the lock: frees the box, the edge map and the key array and
  /// forgets the closed answer (mClosedKnown 0, mClosed unchanged).
  void clear();
};

} // namespace util

#endif // UTIL_MESHLAZYDATA_H
