//===- util/skeleton/RoofFaces.h - Clean-up of straight-skeleton roofs ----===//
//
// The roof kernel's steps that need no skeleton: the notch cut that the
// plane-cut roofs share, and the index arithmetic of the mesh assembly.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_SKELETON_ROOFFACES_H
#define UTIL_SKELETON_ROOFFACES_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace cgal {

/// Cuts away the small reversed edges that appear where moving a roof face's
/// corners made two of its edges cross: for every face of more than 3
/// corners, walking from its corner with the largest coordinate \p axis (0 x,
/// 1 y, 2 z; the first corner on ties), an edge i0-i1 whose line meets the
/// edge i2-i3 ahead of i0 (within 0 <= v < |i1 - i0|, and nearer to both of
/// i2 and i3 than they are to each other) loses corners i1 and i2 to one new
/// point at the crossing, appended to \p coords. A face stops at 3 corners.
/// Answers true when any point was appended. Faces with more corners than
/// fit in 31 bits are left alone.
bool removeCrossingNotches(std::vector<util::Vector3<double>>& coords, std::vector<util::MeshFace>& faces, int axis);

/// \p indices with every index of \p removed dropped and every other one
/// lowered by the number of removed indices below it. Both lists ascending.
std::vector<uint64_t> remapFaceIndices(const std::vector<uint64_t>& indices, const util::IndexList& removed);

/// Slides \p target along the line from \p source through it until it has
/// advanced \p distance along \p direction: target += unit(d)·distance / c
/// with d = target - source and c = unit(d)·direction. False, with \p target
/// unchanged, when |d| <= 1e-25 or |c| <= 1e-25.
bool slideAlongLine(const util::Vector3<double>& source, util::Vector3<double>& target,
                    const util::Vector3<double>& direction, double distance);

} // namespace cgal

#endif // UTIL_SKELETON_ROOFFACES_H
