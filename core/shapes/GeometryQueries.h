//===- core/shapes/GeometryQueries.h - Measures and tests of a shape's geometry ===//
//
// What rules ask about the geometry of a shape, each in its own frame:
// scope space (the proxy's placement in the scope: area, volume, boundary
// length, lower height, planarity, rectangularity), untransformed (counts,
// closedness, concavity, texture coordinates, names). The height and the
// angles are world-oriented; they are Shape's own (getGeometryHeight,
// getGeometryAngle). No mesh is copied to measure it: points are mapped on
// the fly.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPES_GEOMETRYQUERIES_H
#define VRD_CORE_SHAPES_GEOMETRYQUERIES_H

#include <cstdint>
#include <string>
#include <vector>

class GeometryAssetProxy;
class Shape;

namespace geometryqueries {

/// Signed enclosed volume in scope space: per face one third of (unit
/// normal · first corner) × area, summed over the meshes.
double volume(const Shape& shape);
/// Boundary length in scope space: per mesh 0 with points, the summed line
/// lengths with lines, else the summed lengths of the edges used by one face.
double boundaryLength(const Shape& shape);
/// The largest lower height of the meshes in scope space, from 0.
double lowerHeight(const Shape& shape);

/// Distinct undirected face edges plus line records, over the meshes.
uint64_t countEdges(const GeometryAssetProxy& proxy);
/// Hole faces listed in the hole tables.
uint64_t countHoles(const GeometryAssetProxy& proxy);

/// Every face of every tested mesh planar (rectangular) within the
/// tolerance in scope space; meshes without records are skipped, a mesh
/// with lines or points but no faces fails, and without a tested mesh the
/// answer is false.
bool isPlanar(const Shape& shape, double toleranceDegrees);
bool isRectangular(const Shape& shape, double toleranceDegrees);
/// Every non-empty mesh closed, and at least one tested.
bool isClosedSurface(const GeometryAssetProxy& proxy);
/// Some mesh concave.
bool isConcave(const GeometryAssetProxy& proxy);

/// Whether the first face of some mesh has a corner and coordinates in uv
/// set \p uvSet (0-9), or in any set when \p uvSet is kAnyUVSet.
constexpr uint64_t kAnyUVSet = ~uint64_t{0};
bool hasUVs(const GeometryAssetProxy& proxy, uint64_t uvSet);
/// Index of the first mesh (in order) without any coordinate in uv set
/// \p uvSet; the mesh count when all have some.
size_t firstMeshWithoutUVs(const GeometryAssetProxy& proxy, uint64_t uvSet);

/// The mesh names in order, duplicates kept, invalid UTF-8 skipped.
std::vector<std::wstring> groupNames(const GeometryAssetProxy& proxy);
/// The "name" of every distinct material of the meshes (material lists,
/// else the single material), in order of first appearance.
std::vector<std::wstring> materialNames(const GeometryAssetProxy& proxy);

} // namespace geometryqueries

#endif // VRD_CORE_SHAPES_GEOMETRYQUERIES_H
