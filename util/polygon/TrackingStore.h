//===- util/polygon/TrackingStore.h - Mesh data the convex cuts extend ----===//
//
// The lists of the mesh being built while its faces are decomposed: cut
// points inside mesh edges append vertices, normals and uvs here and are
// registered on the edge split tracker, which later repairs the
// T-junctions they leave in neighbouring faces and lets a later cut at the
// same place reuse the vertex.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_TRACKINGSTORE_H
#define UTIL_POLYGON_TRACKINGSTORE_H

#include "util/Vector.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <vector>

namespace util {

namespace Polygon2DUtils {

struct TrackingStore {
  std::vector<Vector3<double>> mCoordinates;
  std::vector<Vector3<double>> mNormals;
  /// Ten texture-coordinate sets, as a mesh holds them.
  UVSetList mUVSets = UVSetList(10);
  EdgeSplitTracker mEdgeSplitTracker;
};

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_TRACKINGSTORE_H
