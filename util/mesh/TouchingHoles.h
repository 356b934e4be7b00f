//===- util/mesh/TouchingHoles.h - Moving a hole corner off a touch point -===//
#ifndef UTIL_MESH_TOUCHINGHOLES_H
#define UTIL_MESH_TOUCHINGHOLES_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace util {

/// Moves the vertex of corner \p corner of \p face (in place) 0.0016 into
/// the face along the bisector of its two edges, seen against the stored
/// normal, and recomputes the face normal.
void nudgeCornerInward(std::vector<Vector3<double>>& coords, MeshFace& face, uint32_t corner);

} // namespace util

#endif // UTIL_MESH_TOUCHINGHOLES_H
