//===- util/meshrepair/VertexWelding.h - Vetoes of the vertex weld --------===//
//
// The weld first finds clusters of points within the tolerance, then releases
// members whose weld would damage a face: a face passing one point twice, a
// hole welded to its own outer face or to another hole, a face turning over.
// Every veto keeps the vertex-to-cluster table (one entry per vertex, the
// cluster's index or -1) in step with the clusters.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHREPAIR_VERTEXWELDING_H
#define UTIL_MESHREPAIR_VERTEXWELDING_H

#include "util/FaceHoleMap.h"
#include "util/MeshFace.h"
#include "util/PointClustering.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace util {

/// Per vertex the index of its cluster, or -1.
using ClusterTable = std::vector<int64_t>;

/// Releases \p vertex from \p cluster (ascending; found by binary search). A
/// cluster of two loses both members and becomes empty.
void removeFromCluster(uint32_t vertex, IndexList& cluster, ClusterTable& table);
/// Releases the member at \p position; a cluster of two loses both.
void removeClusterMember(size_t position, IndexList& cluster, ClusterTable& table);

/// Releases corners of one cluster that are not neighbours in a face of four
/// corners or more, keeping the first run of neighbouring corners.
void resolveFacePinches(const std::vector<MeshFace>& faces, PointClusters& clusters, ClusterTable& table);
/// Releases the member farthest from its survivor in every face whose welded
/// outline would face against its stored normal, until none does.
void resolveFaceFlips(const std::vector<MeshFace>& faces, const std::vector<Vector3<double>>& coords,
                      PointClusters& clusters, ClusterTable& table);
/// Hole corners never weld to their outer face's corners, nor several hole
/// corners together; a single hole corner welded to new vertices lends the
/// survivor its position.
void resolveHoleWelds(const std::vector<MeshFace>& faces, const FaceHoleMap& holes, PointClusters& clusters,
                      ClusterTable& table, std::vector<Vector3<double>>& coords, size_t firstNew);
/// The careful hole rule: hole corners split off their outer face's corners
/// into a cluster of their own, holes touching at single points and holes of
/// different outer faces are separated, and the survivor takes the position
/// of the first hole corner left.
void resolveHoleWeldsStrict(const std::vector<MeshFace>& faces, const FaceHoleMap& holes, PointClusters& clusters,
                            ClusterTable& table, std::vector<Vector3<double>>& coords, size_t firstNew);

} // namespace util

#endif // UTIL_MESHREPAIR_VERTEXWELDING_H
