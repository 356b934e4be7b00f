//===- util/cutting/DistanceCut.h - Distance fields for mesh cuts ---------===//
//
// The producers of the signed distance fields that Mesh::cutByDistances
// and Mesh::splitByDistances cut along, and the small steps of those cuts
// that callers reuse. Values within a producer's tolerance of 0 are stored
// as exactly 0: they lie on the cut.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_DISTANCECUT_H
#define UTIL_CUTTING_DISTANCECUT_H

#include "util/Mesh.h"

#include <boost/dynamic_bitset.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace util {

/// "No uv set": the cut follows the vertex indices.
constexpr int32_t kCutByVertices = -1;

/// out[i] = value - u (\p component 0) or value - v (1) of uv coordinate i,
/// 0 where its magnitude is below \p tolerance (strictly).
void computeUVDistances(const std::vector<Vector2<double>>& uvs, int component, double value, double tolerance,
                        std::vector<double>& out);

/// out[i] = a·x + b·y + c·z + d of vertex i of \p mesh. Unlike the static
/// Mesh::computePlaneDistances, which only stores 0 near the plane, a vertex
/// closer than \p tolerance is moved onto the plane (and stores 0); when any
/// moved, the face normals are recomputed and the caches invalidated.
void computePlaneDistances(Mesh& mesh, std::vector<double>& out, const std::array<double, 4>& plane, double tolerance);

/// \p out := the vertices on the cut: below \p verticesBefore those whose
/// distance is exactly 0 (with \p uvSet >= 0 read through that uv layer of
/// \p faces, the last corner visited deciding for a shared vertex), then
/// every vertex up to \p verticesAfter (created by the cut).
void markOnCutVertices(uint32_t verticesBefore, uint32_t verticesAfter, const std::vector<double>& distances,
                       int32_t uvSet, const std::vector<MeshFace>& faces, boost::dynamic_bitset<uint32_t>& out);

/// Appends first, first + 1, ..., end - 1 to \p list.
void appendIndexRange(IndexList& list, uint32_t first, uint32_t end);

} // namespace util

#endif // UTIL_CUTTING_DISTANCECUT_H
