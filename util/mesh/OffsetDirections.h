//===- util/mesh/OffsetDirections.h - Growing closed meshes by a distance -===//
//
// Per-vertex unit directions along which a closed triangle mesh grows (or,
// against them, shrinks): angle-weighted vertex normals, shared by vertices
// at one place, with the direction away from the incident edges where the
// normals cancel, then turned where possible until every incident face sees
// them at a cosine of at least 0.05. A corner of an axis-aligned box gets
// (±1, ±1, ±1)/√3, so moving it by √3·d moves each face by d.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_OFFSETDIRECTIONS_H
#define UTIL_MESH_OFFSETDIRECTIONS_H

#include "util/Matrix.h"
#include "util/MeshFace.h"
#include "util/TriangleMesh.h"
#include "util/Vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace util {

/// Vertices at one place, joined through degenerate triangle edges.
using CoincidentGroups = std::vector<std::set<uint32_t>>;

/// What computeOffsetDirections leaves for refineOffsetDirections.
struct OffsetDirectionFaces {
  /// Unit normal per triangle, (0, 0, 0) for one without.
  std::vector<Vector3<double>> mNormals;
  /// Angles (radians) at corners 0, 1, 2 per triangle, 0 for a degenerate one.
  std::vector<std::array<double, 3>> mAngles;
};

/// One unit direction per vertex of the triangles (index triples; an
/// incomplete last triple is not read) into \p directions; all (0, 0, 0)
/// when there is no triangle. A vertex whose normal sum is shorter than 0.01
/// takes its normalised edge sum ((0, 1, 0) when that is degenerate).
/// Answers whether any vertex took that fallback.
bool computeOffsetDirections(const std::vector<Vector3<double>>& vertices, const IndexList& indices,
                             std::vector<Vector3<double>>& directions, OffsetDirectionFaces& faces);

/// Records that vertices \p a and \p b lie at one place: the first group
/// holding either takes both and absorbs every later group holding either
/// (left empty in the list); without one, {a, b} is appended.
void joinCoincidentVertices(uint32_t a, uint32_t b, CoincidentGroups& groups);

/// Turns each direction that an incident face sees at a cosine below 0.05
/// towards those faces' normals, by at most one unit step, unless that would
/// push another incident face below 0.05. Answers whether any turned.
bool refineOffsetDirections(const std::vector<Vector3<double>>& vertices, const IndexList& indices,
                            const OffsetDirectionFaces& faces, std::vector<Vector3<double>>& directions);

/// One direction per vertex of a triangle mesh, shared by the shapes whose
/// scales quantise alike.
using OffsetDirectionList = std::vector<Vector3<double>>;
/// A shape's triangle mesh with its offset directions (none for an open
/// mesh).
using TriangleMeshWithOffsets =
    std::pair<std::shared_ptr<const TriangleMesh>, std::shared_ptr<const OffsetDirectionList>>;

/// \p out := the mesh's vertices mapped by \p transform, each then moved by
/// \p distance * sqrt(3) along its offset direction turned by \p rotation
/// (no translation). With a distance of exactly 0, or without directions,
/// the vertices are only mapped.
void transformAndOffsetVertices(std::vector<Vector3<double>>& out, const TriangleMeshWithOffsets& mesh,
                                const Matrix<double>& transform, const Matrix<double>& rotation, double distance);

} // namespace util
#endif // UTIL_MESH_OFFSETDIRECTIONS_H
