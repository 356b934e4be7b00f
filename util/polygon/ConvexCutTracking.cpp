//===- util/polygon/ConvexCutTracking.cpp - Mesh data through convex cuts -===//
#include "util/polygon/ConvexCutTracking.h"

#include "util/polygon/PolygonTolerances.h"
#include "util/polygon/TrackingStore.h"

#include <cmath>

namespace util {

namespace Polygon2DUtils {

namespace detail {

namespace {

// Keeps the mesh faces behind polygon rings in step with convex cuts: new points gain a face
// corner and dropped points lose theirs. isTrackable is the gate, since appendCutCorner reads the
// store's lists by index without any bounds check of its own. Cutting only adds to the store's
// coordinates, normals and uvs, so indices held by other faces stay valid. The edge split tracker
// in the store links cuts made on the same mesh edge, so they can share a vertex.
bool allBelow(const IndexList& indices, size_t size) {
  for (uint32_t index : indices)
    if (index >= size)
      return false;
  return true;
}

/// Whether \p ring's face has one corner per point and every index it
/// names lies within the store's lists.
bool isTrackableRing(const Polygon2d& ring, const TrackingStore& store) {
  const MeshFace* face = ring.mSourceFace.get();
  if (face == nullptr || face->getCornerCount() != ring.mPoints.size())
    return false;
  if (!allBelow(face->mVertexIndices, store.mCoordinates.size()))
    return false;
  // Normals are optional, but once present they must match the vertices one for one, because both
  // lists are read with the same corner number.
  if (!face->mNormalIndices.empty() && (face->mNormalIndices.size() != face->mVertexIndices.size() ||
                                        !allBelow(face->mNormalIndices, store.mNormals.size())))
    return false;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
    if (!face->mIndexLayers.hasLayer(k))
      continue;
    // One count serves all layers, so it is compared with the corner count before the loop reads
    // any entry.
    if (face->mIndexLayers.mCount != face->getCornerCount() || k >= store.mUVSets.size())
      return false;
    for (uint32_t i = 0; i < face->mIndexLayers.mCount; ++i)
      if (face->mIndexLayers.at(k, i) >= store.mUVSets[k].size())
        return false;
  }
  return true;
}

double length(const Vector2<double>& v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

bool isTrackable(const Polygon2dWithHoles& region, const TrackingStore& store) {
  if (!isTrackableRing(*region.mOuter, store))
    return false;
  // Rings are dereferenced unchecked; decomposeConvex rejects null rings before it calls this.
  for (const std::shared_ptr<Polygon2d>& hole : region.mHoles)
    if (!isTrackableRing(*hole, store))
      return false;
  return true;
}

void appendCutCorner(TrackingStore& store, MeshFace& face, const Polygon2d& ring, size_t a, const Vector2<double>& k) {
  const MeshFace& source = *ring.mSourceFace;
  // The last edge wraps to corner 0: with 4 corners, a = 3 gives ib = 0.
  const uint32_t ia = static_cast<uint32_t>(a), ib = (ia + 1) % source.getCornerCount();
  const Vector2<double>& pa = ring.mPoints[ia];
  const Vector2<double>& pb = ring.mPoints[ib];
  const double dA = length(k - pa), dB = length(pb - k), edge = length(pb - pa);
  // The fraction of the way from a to b: 1 along an edge of length 4 gives 0.25. The fixed 0.5
  // avoids dividing by a vanishing length.
  const double u = edge < kPolygonZeroLength ? 0.5 : dA / edge;
  // Corner a is tested first, so it wins when the point is close to both ends.
  if (u <= 0.0 || dA < kPolygonPointTolerance) {
    face.appendCornerFrom(source, ia, false);
    return;
  }
  if (u >= 1.0 || dB < kPolygonPointTolerance) {
    face.appendCornerFrom(source, ib, false);
    return;
  }

  // Corner a's values everywhere, then the interpolated vertex, normal and
  // uvs in place of a's; a new corner has no vertex tags.
  face.appendCornerFrom(source, ia, false);
  const uint32_t last = face.getCornerCount() - 1;
  const uint32_t va = source.mVertexIndices[ia], vb = source.mVertexIndices[ib];
  // The ratio measured in the 2D ring is applied to the 3D mesh edge; u = 0.25 takes three
  // quarters of a and one quarter of b.
  const Vector3<double> position = store.mCoordinates[va] * (1.0 - u) + store.mCoordinates[vb] * u;
  uint32_t vertex = 0;
  if (!store.mEdgeSplitTracker.findSplitNear(va, vb, store.mCoordinates, position, vertex)) {
    // The index must be read before push_back, while the size still equals the new slot.
    vertex = static_cast<uint32_t>(store.mCoordinates.size());
    store.mCoordinates.push_back(position);
    store.mEdgeSplitTracker.addSplit(va, vb, vertex, u);
  }
  face.mVertexIndices[last] = vertex;
  if (!source.mNormalIndices.empty()) {
    Vector3<double> normal =
        store.mNormals[source.mNormalIndices[ia]] * (1.0 - u) + store.mNormals[source.mNormalIndices[ib]] * u;
    // A blend of unit normals is shorter than 1: halfway between two perpendicular ones it is
    // about 0.71.
    normal.normalize();
    face.mNormalIndices[last] = static_cast<uint32_t>(store.mNormals.size());
    store.mNormals.push_back(normal);
  }
  for (uint32_t set = 0; set < FaceIndexLayers::kUVLayerCount; ++set) {
    if (!source.mIndexLayers.hasLayer(set) || !face.mIndexLayers.hasLayer(set))
      continue;
    std::vector<Vector2<double>>& uvs = store.mUVSets[set];
    const Vector2<double> uv =
        uvs[source.mIndexLayers.at(set, ia)] * (1.0 - u) + uvs[source.mIndexLayers.at(set, ib)] * u;
    // Uvs get a fresh entry even when the vertex was reused, as do normals above.
    face.mIndexLayers.at(set, last) = static_cast<uint32_t>(uvs.size());
    uvs.push_back(uv);
  }
  if (source.hasIndexLayer11() && face.hasIndexLayer11())
    face.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, last) = kNoIndex;
}

void removeFaceCorner(TrackingStore& store, MeshFace& face, size_t i) {
  face.removeCorner(static_cast<uint32_t>(i), store.mCoordinates);
}

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util
