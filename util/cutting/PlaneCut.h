//===- util/cutting/PlaneCut.h - Cutting faces and meshes by a plane ------===//
//
// The cut of one face by the plane of a reference face, keeping the side
// its normal points to, and the trim of a whole mesh by a plane, which
// discards the negative side and leaves the cut open. Distances within
// 0.0008 of the plane count as exactly 0.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_PLANECUT_H
#define UTIL_CUTTING_PLANECUT_H

#include "util/Mesh.h"

#include <array>
#include <cstdint>
#include <vector>

namespace util {

/// What a cut did to a face or a mesh.
enum class CutOutcome : uint8_t { Unchanged = 0, Removed = 1, Changed = 2 };

/// The corner lists of the one face being rebuilt, each with room for 4
/// values inline: vertex and normal indices, uv layers 0-9, edge layers 10
/// and 11.
struct FaceCutBuffers {
  IndexList mVertices;
  IndexList mNormals;
  std::array<IndexList, FaceIndexLayers::kUVLayerCount> mUVs;
  std::array<IndexList, 2> mEdgeLayers;

  void clear();
};

/// Cuts face \p face of \p mesh by the plane (\p normal, \p d), keeping the
/// corners with \p distances >= 0. A face in the plane or wholly kept is
/// unchanged, one wholly removed emptied; a crossing within 0.0008 of the
/// kept corner of its edge adds nothing. Fewer than 3 corners left keep the
/// face whole when the mesh has other faces; a result below 1e-6 in area
/// is emptied (the normal is not recomputed).
CutOutcome cutFaceByPlane(Mesh& mesh, uint32_t face, double d, const Vector3<double>& normal,
                          const std::vector<double>& distances, FaceCutBuffers& buffers);

/// Cuts face \p face of \p mesh by the plane of face \p referenceFace of
/// \p reference (its stored normal, negated with \p flip, through its first
/// corner), keeping the side the normal points to. Vertices the face no
/// longer uses stay.
void cutMeshByPlane(Mesh& mesh, uint32_t face, const Mesh& reference, uint32_t referenceFace, bool flip);

/// Keeps the part of \p mesh with a·x + b·y + c·z + d >= 0 of \p plane; the
/// cut stays open, faces within 0.0008 of the plane go as well.
void trimMeshByPlanes(Mesh& mesh, const std::array<double, 4>& plane);

} // namespace util

#endif // UTIL_CUTTING_PLANECUT_H
