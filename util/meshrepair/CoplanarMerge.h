//===- util/meshrepair/CoplanarMerge.h - Pieces of coplanar face merging --===//
#ifndef UTIL_MESHREPAIR_COPLANARMERGE_H
#define UTIL_MESHREPAIR_COPLANARMERGE_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace util {

/// The angle at \p at between the directions to \p previous and \p next, in
/// degrees.
double cornerAngle(const Vector3<double>& previous, const Vector3<double>& at, const Vector3<double>& next);

/// Joins \p second into \p first along the run of corners they share through
/// \p vertex (running opposite ways), when it holds two corners or more and,
/// with \p edgeKeys, every edge of it is listed. Two faces that are the same
/// loop both end empty; otherwise \p second ends empty.
void mergeFacesWithSharedEdge(const std::vector<Vector3<double>>& coords, MeshFace& first, MeshFace& second,
                              uint32_t vertex, const std::unordered_set<uint64_t>* edgeKeys);

/// Splits a face passing a vertex twice into the loop that stays \p face and
/// split-off loops appended to \p out (the loops found inside a split-off
/// loop come before it). Answers false when the face cannot be split (it
/// folds back on itself all the way round).
bool extractAndRemoveHoles(const std::vector<Vector3<double>>& coords, MeshFace& face, std::vector<MeshFace>& out,
                           bool removeNeedleCorners);

} // namespace util

#endif // UTIL_MESHREPAIR_COPLANARMERGE_H
