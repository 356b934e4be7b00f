//===- util/PointClustering.h - Points within a tolerance of each other ---===//
#ifndef UTIL_POINTCLUSTERING_H
#define UTIL_POINTCLUSTERING_H

#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <vector>

namespace util {

/// Clusters of point indices, each ascending with at least two members; the
/// first member is the one that survives.
using PointClusters = std::vector<IndexList>;
using PointSelection = boost::dynamic_bitset<uint32_t>;

/// ceil(log2(cbrt(7n + 1))): the octree depth whose complete node count is
/// about n (callers clamp it to 3..8).
VRD_API int octreeDepthForPointCount(uint64_t n);

// Clusters of the points from firstNew on against the candidates from
// firstCandidate on (firstCandidate <= firstNew). Every member lies within
// the tolerance (inclusive, squared distances) of the point whose turn it
// was; two points below firstNew never join; unselected points take part in
// nothing. The octree form throws util::RuntimeErrorST for a point it cannot
// find (a coordinate that is not finite).
VRD_API void findPointClustersPairwise(const std::vector<Vector3<double>>& points, double tolerance, uint32_t firstNew,
                                       uint32_t firstCandidate, const PointSelection* selection, PointClusters& out);
VRD_API void findPointClustersOctree(const std::vector<Vector3<double>>& points, double tolerance, uint32_t firstNew,
                                     uint32_t firstCandidate, const PointSelection* selection, PointClusters& out);

/// Merges the points from \p first on into earlier ones within the
/// tolerance: remap[i - first] is point i's new index, survivors[k - first]
/// the old index of the point ending at new index k (both resized to
/// n - first). Answers how many points go. The caller moves the survivors
/// down in ascending order, shrinks the array and remaps stored indices.
/// Pairwise for n < 1000 or (n < 100000 and n - first < 120), else by octree
/// (which throws util::RuntimeErrorST for a point with a non-finite
/// coordinate before anything is written).
VRD_API uint64_t mergeClosePoints(const std::vector<Vector3<double>>& points, IndexList& remap, IndexList& survivors,
                                  double tolerance, uint32_t first);
/// The two strategies of mergeClosePoints, for tests and benchmarks.
VRD_API uint64_t mergeClosePointsPairwise(const std::vector<Vector3<double>>& points, IndexList& remap,
                                          IndexList& survivors, double tolerance, uint32_t first);
VRD_API uint64_t mergeClosePointsOctree(const std::vector<Vector3<double>>& points, IndexList& remap,
                                        IndexList& survivors, double tolerance, uint32_t first);

/// Merges the points within 8e-4 of an earlier one (chains collapse onto
/// their earliest member), renumbers the faces and drops their repeated
/// corners (a face left with fewer than three is emptied). Answers the
/// points merged away.
VRD_API uint64_t mergeDuplicatePoints(std::vector<Vector3<double>>& points, std::vector<MeshFace>& faces);

} // namespace util

#endif // UTIL_POINTCLUSTERING_H
