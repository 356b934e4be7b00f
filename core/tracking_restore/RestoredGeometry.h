//===- core/tracking_restore/RestoredGeometry.h - Steps of restore --------===//
//
// The steps the node classes' restore shares: world copies of the child
// results' geometry, meshes grouped and merged by root mesh, and the new
// shape that takes the restored meshes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_RESTORE_RESTOREDGEOMETRY_H
#define VRD_CORE_TRACKING_RESTORE_RESTOREDGEOMETRY_H

#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "util/Material.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Shape;

namespace restore {

using MeshGroups = std::map<uint32_t, std::vector<const util::Mesh*>>;

/// Appends to \p list a private copy of \p shape's geometry in world space
/// (the shape's world transform), with the shape's material baked into
/// its meshes when \p bakeMaterial is set.
void appendWorldGeometry(const Shape& shape, std::vector<GeometryAssetProxyRef>& list, bool bakeMaterial);

/// The restore mesh type of the shapes and their common material: the
/// dominant kind, and whether they agree (\p material the common one or
/// the default).
int restoreType(const std::vector<const Shape*>& shapes, util::Material& material, bool& equal);

/// World copies of the results' shapes into \p proxies; every mesh of
/// \p meshType joins the group of its root mesh (0 without a tracker), a
/// mesh of another type is skipped with the warning.
void collectMeshesByRootMesh(const std::vector<GTNode::Result>& results, int meshType, bool bakeMaterial,
                             std::vector<GeometryAssetProxyRef>& proxies, MeshGroups& groups, std::wstring& warning);

/// One merged mesh per non-empty group in root order, layer 0 removed;
/// \p tracker (made private) then maps the merged meshes to their root
/// meshes (by remapCurrentMeshes with \p remapByList) and, with component
/// trackers, gives their vertices fresh tracker vertices at their world
/// positions.
std::vector<std::unique_ptr<util::Mesh>> mergeMeshesPerRootMesh(const MeshGroups& groups, MeshTrackerPtr& tracker,
                                                                bool remapByList);

/// A copy of \p templateShape (not a child) with \p material whose
/// geometry is the world-space \p meshes brought into its pivot and scope,
/// in a proxy named "inline", the scope fitted, the trim planes cleared.
/// The caller owns the shape. Throws util::SingularMatrixException for a
/// singular frame.
Shape* makeRestoredShape(Shape& templateShape, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                         const util::Material& material);

} // namespace restore

#endif // VRD_CORE_TRACKING_RESTORE_RESTOREDGEOMETRY_H
