//===- util/meshrepair/FaceNesting.h - Which new faces contain which ------===//
//
// The steps of nesting faces as holes: containment between faces, the
// containers ordered by how much they contain, and containment reduced to
// direct children.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHREPAIR_FACENESTING_H
#define UTIL_MESHREPAIR_FACENESTING_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace util {

/// Face -> the faces it contains.
using FaceContainment = std::map<uint32_t, std::set<uint32_t>>;

/// For every pair a < b of the faces from \p first on: a contains b when no
/// corner of b lies outside a, no corner of a lies within 8e-4 of a corner
/// of b and no edge of a crosses one of b; otherwise b contains a by the
/// same tests exchanged. Only pairs whose boxes, seen along the container's
/// dominant axis, lie within each other are tested (found through a grid of
/// the boxes' minimum corners); the others cannot pass.
void buildFaceContainment(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                          uint32_t first, FaceContainment& out);
/// The same over every pair, for tests and benchmarks.
void buildFaceContainmentAllPairs(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                                  uint32_t first, FaceContainment& out);
/// The containers by descending number of faces contained, ties by index.
std::vector<uint32_t> orderContainersByCount(const FaceContainment& containment);
/// Visiting containers in ascending order, drops from each set every face
/// that a face of the set (as reduced so far) contains.
void reduceContainmentToChildren(FaceContainment& containment);

} // namespace util

#endif // UTIL_MESHREPAIR_FACENESTING_H
