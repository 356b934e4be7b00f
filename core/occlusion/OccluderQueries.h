//===- core/occlusion/OccluderQueries.h - Tests of one shape record -------===//
#ifndef VRD_CORE_OCCLUSION_OCCLUDERQUERIES_H
#define VRD_CORE_OCCLUSION_OCCLUDERQUERIES_H

#include "core/occlusion/Occluder.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/OBB.h"
#include "util/TriangleMesh.h"
#include "util/mesh/OffsetDirections.h"

#include <vector>

/// The tests both occluders apply to one registered shape, so that the two
/// differ only in which shapes they visit and where those are placed.
namespace occluder_queries {

using MeshPairs = std::vector<util::TriangleMeshWithOffsets>;

/// False for an inverted box (as for shapes without vertices) or one with a
/// NaN or infinite bound: an index root cube made from it would be negative
/// or NaN, and no entry could ever fit.
bool hasExtent(const util::BoundingBox& box);
/// Every minimum +DBL_MAX, every maximum -DBL_MAX.
util::BoundingBox emptyBox();
/// The middle of \p box.
util::Vector3<double> boxCentre(const util::BoundingBox& box);
/// The largest of the box's three extents.
double largestExtent(const util::BoundingBox& box);

/// The answer of minimumDistance when nothing matches.
constexpr double kNoDistance = 1.7976931348623157e308;

/// An empty query label matches everything; otherwise the same object or
/// the same UTF-16 units, case-sensitive.
bool labelMatches(const Occluder::Label& recordLabel, const Occluder::Label& queryLabel);

/// The query mesh's box moved by \p shift and grown on every side by
/// \p grow: where candidate shapes must lie.
util::BoundingBox queryBox(const util::TriangleMesh& query, const util::Vector3<double>& shift, double grow);

/// The translation by \p shift times \p transform.
util::Matrix<double> translatedBy(const util::Vector3<double>& shift, const util::Matrix<double>& transform);

/// Whether a shape of \p meshes placed by \p placement holds the query (its
/// closed meshes grown by \p tolerance).
bool shapeHolds(const util::TriangleMesh& query, const MeshPairs& meshes, const util::Matrix<double>& placement,
                double tolerance);
/// Whether the query and a shape placed by \p placement share volume (its
/// closed meshes shrunk by \p tolerance).
bool shapeOverlaps(const util::TriangleMesh& query, bool queryClosed, const MeshPairs& meshes,
                   const util::Matrix<double>& placement, double tolerance);
/// False for a query that can touch nothing: fewer than three indices, or a
/// first triangle that repeats a vertex.
bool queryCanTouch(const util::TriangleMesh& query);
/// Whether a face of the query lies on a face of the shape placed by
/// \p placement (its closed meshes shrunk by \p tolerance).
bool shapeTouches(const util::TriangleMesh& query, const MeshPairs& meshes, const util::Matrix<double>& placement,
                  double tolerance);

/// The distance between \p askingBox and the box \p boxTransform makes of
/// the unit cube (-1 when the search does not converge).
double boxDistance(const util::OBB<double>& askingBox, const util::Matrix<double>& boxTransform);

} // namespace occluder_queries

#endif // VRD_CORE_OCCLUSION_OCCLUDERQUERIES_H
