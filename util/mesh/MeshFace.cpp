//===- util/mesh/MeshFace.cpp - Corner operations of face records ---------===//
#include "util/MeshFace.h"

#include <algorithm>

namespace util {

// Edits the corners of a face record while keeping its parallel lists in step: vertex indices,
// normal indices and the index layers for uvs, edge tags and vertex tags. Entry i of per-corner
// data belongs to corner i, whereas edge tags and, with mNormalsPerEdge, normals belong to the
// edge from corner i to the next, the last edge leading back to corner 0. Removing, inserting and
// reversing therefore treat the two kinds differently. kNoIndex marks a corner or edge without a
// tag.
static constexpr uint32_t kEdgeTags = FaceIndexLayers::kEdgeTagLayer;
static constexpr uint32_t kVertexTags = FaceIndexLayers::kVertexTagLayer;

// Moves the value at position k to (k + a) mod n.
static void rotateList(IndexList& values, uint32_t a) {
  const size_t n = values.size();
  if (n == 0)
    return;
  // For n = 5 and a = 2 the element at 3 becomes the first, so a b c d e turns into d e a b c.
  const size_t s = a % n;
  std::rotate(values.begin(), values.begin() + (n - s) % n, values.end());
}

void MeshFace::setSideQuadLayers(const MeshFace& source, uint32_t i, MeshFace& target) {
  const uint32_t n = source.getCornerCount();
  if (n == 0)
    return;
  const uint32_t next = (i + 1) % n;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
    if (!source.mIndexLayers.hasLayer(k))
      continue;
    const uint32_t a = source.mIndexLayers.at(k, i);
    const uint32_t b = source.mIndexLayers.at(k, next);
    // The values mirror so that they fit a quad whose corners run i, next, next, i, with the
    // second pair on the opposite side.
    target.mIndexLayers.addLayer(k, 4);
    target.mIndexLayers.at(k, 0) = a;
    target.mIndexLayers.at(k, 1) = b;
    target.mIndexLayers.at(k, 2) = b;
    target.mIndexLayers.at(k, 3) = a;
  }
}

void MeshFace::reverse() {
  reverseIndices(mVertexIndices, 1);
  mNormal = -mNormal;
  // Per-edge values follow edges, not corners: when corners 0 1 2 3 turn into 0 3 2 1, the edges 0
  // 1 2 3 turn into 3 2 1 0.
  reverseIndices(mNormalIndices, mNormalsPerEdge ? 0 : 1);
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
    mIndexLayers.reverseLayer(k, 1);
  mIndexLayers.reverseLayer(kEdgeTags, 0);
  mIndexLayers.reverseLayer(kVertexTags, 1);
}

// Removing a corner merges its two edges into one. If there is per-edge data, the longer edge
// passes its values on; on a tie the incoming edge does.
void MeshFace::removeCorner(uint32_t i, const std::vector<Vector3<double>>& coords) {
  const uint32_t n = getCornerCount();
  bool keepOutgoing = false;
  const bool perEdgeData = (!mNormalIndices.empty() && mNormalsPerEdge) || hasIndexLayer10();
  if (perEdgeData) {
    const Vector3<double>& corner = coords[mVertexIndices[i]];
    const double outgoing = (coords[mVertexIndices[(i + 1) % n]] - corner).lengthSquared();
    const double incoming = (corner - coords[mVertexIndices[(i + n - 1) % n]]).lengthSquared();
    keepOutgoing = outgoing > incoming;
  }
  removeCornerAt(i, keepOutgoing);
}

void MeshFace::removeCornerAt(uint32_t i, bool keepOutgoing) {
  const uint32_t n = getCornerCount();
  if (!mNormalIndices.empty()) {
    if (mNormalsPerEdge && keepOutgoing) {
      // Dropping the incoming edge's entry leaves the outgoing one in its place. With n = 4 and i
      // = 0 the list is then 0 1 2, while the corners are 1 2 3, so it is turned into 1 2 0.
      mNormalIndices.erase(mNormalIndices.begin() + (i + n - 1) % n);
      // The merged edge is last now and carries the outgoing edge's normal.
      if (i == 0 && n >= 2)
        rotateList(mNormalIndices, n - 2);
    } else {
      mNormalIndices.erase(mNormalIndices.begin() + i);
    }
  }
  if (hasIndexLayer10() && keepOutgoing) {
    // Read before eraseCorner drops it, then written to the edge that now spans the gap. For i = 0
    // and m = 3 that is position 2, the closing edge.
    const uint32_t outgoing = mIndexLayers.at(kEdgeTags, i);
    mIndexLayers.eraseCorner(i);
    const uint32_t m = mIndexLayers.mCount;
    if (m != 0)
      mIndexLayers.at(kEdgeTags, (i + m - 1) % m) = outgoing;
  } else {
    mIndexLayers.eraseCorner(i);
  }
  mVertexIndices.erase(mVertexIndices.begin() + i);
}

uint32_t MeshFace::insertCornerFrom(const MeshFace& source, uint32_t i, uint32_t p) {
  const uint32_t m = getCornerCount();
  mVertexIndices.insert(mVertexIndices.begin() + p, source.mVertexIndices[i]);
  if (!source.mNormalIndices.empty()) {
    // A per-edge normal of the split edge goes to both halves. A record
    // without normals of its own has no edge to take it from.
    const bool fromSplitEdge = mNormalsPerEdge && m != 0 && mNormalIndices.size() == m;
    const uint32_t normal = fromSplitEdge ? mNormalIndices[(p + m - 1) % m] : source.mNormalIndices[i];
    mNormalIndices.insert(mNormalIndices.begin() + std::min<size_t>(p, mNormalIndices.size()), normal);
  }
  // Set only now, because the choice of the normal above depends on the record's previous flag.
  mNormalsPerEdge = source.mNormalsPerEdge;

  const bool sourceEdgeTags = source.hasIndexLayer10(), hadEdgeTags = hasIndexLayer10();
  const bool sourceVertexTags = source.hasIndexLayer11(), hadVertexTags = hasIndexLayer11();
  // A layer that only the source has is first filled for the m existing corners, so that it holds
  // one entry per corner.
  if (sourceEdgeTags && !hadEdgeTags)
    mIndexLayers.fillLayer(kEdgeTags, m, kNoIndex);
  if (sourceVertexTags && !hadVertexTags)
    mIndexLayers.fillLayer(kVertexTags, m, kNoIndex);
  mIndexLayers.insertCornerFrom(source.mIndexLayers, i, p);
  // Both halves of the split edge keep its tag. The count is m + 1 by now, so the previous corner
  // is (p + m) % (m + 1): for m = 4 and p = 0 that is 4. If the record had no edge tags, the split
  // edge has none to pass on and the layer goes again.
  if (hadEdgeTags)
    mIndexLayers.at(kEdgeTags, p) = mIndexLayers.at(kEdgeTags, (p + m) % (m + 1));
  else if (sourceEdgeTags)
    mIndexLayers.removeLayer(kEdgeTags);
  if (hadVertexTags) {
    if (!sourceVertexTags)
      mIndexLayers.at(kVertexTags, p) = kNoIndex;
  } else if (sourceVertexTags && source.mIndexLayers.at(kVertexTags, i) == kNoIndex) {
    mIndexLayers.removeLayer(kVertexTags);
  }

  // The first corner must stay first, so a corner inserted before it is moved to the end, which is
  // the same place on the closed ring.
  if (p == 0) {
    rotateStart(m);
    return m;
  }
  return p;
}

void MeshFace::appendCornerFrom(const MeshFace& source, uint32_t i, bool skipRepeat) {
  const uint32_t n = getCornerCount();
  const uint32_t vertex = source.mVertexIndices[i];
  // The front is compared as well, so that the closing corner is not stored twice. A skipped
  // corner changes nothing in the record.
  if (skipRepeat && n > 0 && (vertex == mVertexIndices.back() || vertex == mVertexIndices.front()))
    return;
  mVertexIndices.push_back(vertex);
  if (!source.mNormalIndices.empty())
    mNormalIndices.push_back(source.mNormalIndices[i]);
  mNormalsPerEdge = source.mNormalsPerEdge;
  mIndexLayers.insert(source.mIndexLayers, i);
  for (uint32_t k : {kEdgeTags, kVertexTags}) {
    if (source.mIndexLayers.hasLayer(k)) {
      if (!mIndexLayers.hasLayer(k) || mIndexLayers.mCount < n + 1) {
        mIndexLayers.fillLayer(k, n + 1, kNoIndex);
        mIndexLayers.at(k, n) = source.mIndexLayers.at(k, i);
      }
    } else if (mIndexLayers.hasLayer(k)) {
      mIndexLayers.at(k, mIndexLayers.mCount - 1) = kNoIndex;
    }
  }
  // Normal and tag set come from the source of the last corner appended.
  mNormal = source.mNormal;
  mTagSet = source.mTagSet;
}

void MeshFace::copyCornerFrom(const MeshFace& source, uint32_t i, uint32_t j) {
  mVertexIndices[j] = source.mVertexIndices[i];
  if (!source.mNormalIndices.empty() && j < mNormalIndices.size())
    mNormalIndices[j] = source.mNormalIndices[i];
  mNormalsPerEdge = source.mNormalsPerEdge;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
    if (source.mIndexLayers.hasLayer(k) && mIndexLayers.hasLayer(k))
      mIndexLayers.at(k, j) = source.mIndexLayers.at(k, i);
  // Unlike uvs, which need the layer on both sides, tags create a missing layer here, leaving the
  // other corners at kNoIndex.
  for (uint32_t k : {kEdgeTags, kVertexTags}) {
    if (source.mIndexLayers.hasLayer(k)) {
      if (!mIndexLayers.hasLayer(k))
        mIndexLayers.fillLayer(k, getCornerCount(), kNoIndex);
      mIndexLayers.at(k, j) = source.mIndexLayers.at(k, i);
    } else if (mIndexLayers.hasLayer(k)) {
      mIndexLayers.at(k, j) = kNoIndex;
    }
  }
}

void MeshFace::rotateStart(uint32_t a) {
  if (a == getCornerCount())
    return;
  rotateList(mVertexIndices, a);
  rotateList(mNormalIndices, a);
  mIndexLayers.rotate(a);
}

void MeshFace::rebuildUVLayer(uint32_t k, const std::vector<Vector2<double>>& oldCoords,
                              std::vector<Vector2<double>>& newCoords, double offsetU, double scaleU, double offsetV,
                              double scaleV) {
  if (!mIndexLayers.hasLayer(k))
    return;
  // Each corner gets its own new entry, numbered from the current size of newCoords, so several
  // faces can append to one list. The offset goes off before scaling: u = 0.75, offset 0.5 and
  // scale 2 give 0.5.
  for (uint32_t i = 0; i < mIndexLayers.mCount; ++i) {
    uint32_t& value = mIndexLayers.at(k, i);
    const Vector2<double>& uv = oldCoords[value];
    newCoords.emplace_back((uv.x - offsetU) * scaleU, (uv.y - offsetV) * scaleV);
    value = static_cast<uint32_t>(newCoords.size() - 1);
  }
}

} // namespace util
