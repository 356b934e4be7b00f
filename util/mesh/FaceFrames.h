//===- util/mesh/FaceFrames.h - Frames of a face from its corners ---------===//
//
// The bodies of util::Mesh::computeFaceFrame and computeFaceFrameAtCorner,
// on a coordinate list and one record. Both answer a rotation whose rows are
// the frame's unit axes (x, y, z), translation 0.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_FACEFRAMES_H
#define UTIL_MESH_FACEFRAMES_H

#include "util/Matrix.h"
#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace util {

/// x along the first edge projected into the face plane (world y projected
/// when that is shorter than 8e-4), z the face normal, y = z x x.
/// \pre the face has at least one corner
Matrix<double>& computeFaceFrameOfRecord(Matrix<double>& out, const std::vector<Vector3<double>>& coords,
                                         const MeshFace& face);

/// x along the first edge longer than 1e-25 from corner a (a mod count,
/// taken non-negative, so -1 is the last corner), not projected; (0, 1, 0)
/// when every edge is shorter, (0, 0, 0) for a face without corners;
/// y = normal x x normalised, z = x x y.
Matrix<double>& computeFaceFrameOfRecordAtCorner(Matrix<double>& out, const std::vector<Vector3<double>>& coords,
                                                 const MeshFace& face, int32_t corner);

} // namespace util

#endif // UTIL_MESH_FACEFRAMES_H
