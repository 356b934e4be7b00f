//===- util/cutting/MeshSplits.h - Slabs along a scope axis or a uv axis --===//
//
// The kernels of the split operations: the meshes of a geometry, moved
// into scope coordinates, cut at ascending positions into slabs, every cut
// closed with cap faces; each slab becomes a geometry of its own. While
// geometry is tracked, a SplitTrackingRecord learns where every piece came
// from.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_MESHSPLITS_H
#define UTIL_CUTTING_MESHSPLITS_H

#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstdint>
#include <vector>

struct SplitTrackingRecord;

namespace util {

/// The proxies' name.
inline constexpr const char* kSplitProxyName = "from split";

/// Cuts every mesh of \p proxy, in the scope of size \p frame, at
/// \p cuts (ascending) along \p axis (0 x, 1 y, 2 z): faces, else lines,
/// else points, vertices within 0.0008 of a cut on it. \p out ends with
/// one new proxy per slab (slab 0 below the first cut), empty slabs
/// without meshes; the proxies it held before are released. With
/// \p record the pieces are recorded as they are cut.
void splitMeshesAlongAxis(const GeometryAssetProxy& proxy, const Vector3<double>& frame, int axis,
                          const std::vector<double>& cuts, std::vector<GeometryAssetProxyRef>& out,
                          SplitTrackingRecord* record);

/// The same along u (\p coordinate 0) or v (1) of uv set \p uvSet (0-9),
/// \p cuts in uv units; \p uvExtent, the geometry's extent in that
/// coordinate, turns the 0.0008 of space into uv units over the largest
/// extent of the meshes' box. Meshes without faces are left out.
void splitMeshesAlongUV(const GeometryAssetProxy& proxy, const Vector3<double>& frame, uint32_t uvSet, int coordinate,
                        const std::vector<double>& cuts, double uvExtent, std::vector<GeometryAssetProxyRef>& out,
                        SplitTrackingRecord* record);

} // namespace util

#endif // UTIL_CUTTING_MESHSPLITS_H
