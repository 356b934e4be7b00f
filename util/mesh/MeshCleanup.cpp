//===- util/mesh/MeshCleanup.cpp - Repeated corners, split faces, small faces ===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include <algorithm>
#include <map>

namespace util {

// A record without corners counts as deleted. It keeps its slot, so face indices in mHoles and the
// material starts stay valid until removeEmptyFaces() drops it.
void MeshFace::clear() {
  mVertexIndices.clear();
  mNormalIndices.clear();
  mIndexLayers.resize(0);
  mTagSet = kNoIndex;
}

void MeshFace::resize(uint32_t n) {
  const uint32_t old = getCornerCount();
  mVertexIndices.resize(n, 0);
  if (!mNormalIndices.empty())
    mNormalIndices.resize(n, 0);
  // The flags and the old count are read before the layers change, as they describe the face as it
  // came in. Added corners point to vertex 0 and normal 0 until the caller sets them, but their
  // tags become kNoIndex, since 0 would name a real tag set.
  const bool hadEdgeTags = hasIndexLayer10(), hadVertexTags = hasIndexLayer11();
  const uint32_t oldLayerCount = mIndexLayers.mCount;
  mIndexLayers.resize(n);
  if (n > old) {
    for (uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
      if ((k == FaceIndexLayers::kEdgeTagLayer ? hadEdgeTags : hadVertexTags))
        for (uint32_t i = oldLayerCount; i < n; ++i)
          mIndexLayers.at(k, i) = kNoIndex;
  }
}

// Compacts in place, with w as the last kept corner, and treats the face as closed. Vertices 5 5 7
// 8 5 become 5 7 8: the second 5 is skipped, and the last one is cut because it equals the first.
// Fewer than three remaining corners empty the face, which also returns true.
bool MeshFace::removeRepeatedCorners() {
  const uint32_t n = getCornerCount();
  const bool perEdgeNormals = !mNormalIndices.empty() && mNormalsPerEdge;
  const bool edgeTags = hasIndexLayer10();
  // The kept corner w starts the edge that ends where the skipped run ends,
  // so it carries that run's last edge.
  auto takeEdgeValues = [&](uint32_t w, uint32_t last) {
    if (perEdgeNormals)
      mNormalIndices[w] = mNormalIndices[last];
    if (edgeTags)
      mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, w) = mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, last);
  };
  uint32_t w = 0;
  for (uint32_t j = 1; j < n; ++j) {
    if (mVertexIndices[j] == mVertexIndices[w])
      continue;
    if (j != w + 1)
      takeEdgeValues(w, j - 1);
    ++w;
    if (w != j)
      copyCornerFrom(*this, j, w);
  }
  if (n > 0 && w != n - 1)
    takeEdgeValues(w, n - 1);
  const uint32_t m = n == 0 || mVertexIndices[w] == mVertexIndices[0] ? w : w + 1;
  if (m < 3) {
    clear();
    return true;
  }
  if (m == n)
    return false;
  resize(m);
  return true;
}

void MeshFace::separateRepeatedVertices(Mesh& mesh) {
  std::map<uint32_t, uint32_t> count;
  bool repeated = false;
  for (uint32_t v : mVertexIndices)
    repeated |= ++count[v] > 1;
  if (!repeated)
    return;
  // The last use of a vertex keeps it and each earlier use gets a copy. In a mesh of 10 vertices,
  // corners 4 6 4 become 10 6 4.
  for (uint32_t& v : mVertexIndices) {
    uint32_t& c = count[v];
    if (c > 1) {
      --c;
      const Vector3<double> p = mesh.mVertexCoords[v]; // addVertex may reallocate
      v = mesh.addVertex(p);
    }
  }
}

uint64_t Mesh::removeSmallFaces(double minArea, bool noCompaction) {
  uint64_t count = 0;
  for (MeshFace& face : mFaces) {
    // Faces with fewer than three corners count as area 0, so any positive minArea removes them,
    // and already empty ones are included in the result.
    const double area = face.getCornerCount() < 3 ? 0.0 : computeFaceArea(mVertexCoords, face, face.mNormal);
    if (area < minArea) {
      face.clear();
      ++count;
    }
  }
  if (count != 0 && !noCompaction) {
    removeEmptyFaces();
    removeUnusedVertices();
    invalidateCaches();
  }
  return count;
}

uint64_t Mesh::removeDegenerateCorners(double minAngle) {
  uint64_t count = 0;
  std::vector<double> angles;
  for (MeshFace& face : mFaces) {
    // Removing a corner changes its neighbours' angles, so they are measured again until none is
    // below minAngle. Each pass goes from the last corner down, so the angles not yet visited
    // still match their corners. A triangle cannot lose a corner and is emptied, which counts as
    // 3.
    while (!face.mVertexIndices.empty()) {
      face.computeCornerAngles(mVertexCoords, angles);
      if (!(*std::min_element(angles.begin(), angles.end()) < minAngle))
        break;
      for (uint32_t c = face.getCornerCount(); c-- > 0;) {
        if (!(angles[c] < minAngle))
          continue;
        if (face.getCornerCount() == 3) {
          face.clear();
          count += 3;
          break;
        }
        face.removeCorner(c, mVertexCoords);
        ++count;
      }
      computeFaceNormal(mVertexCoords, &face, face.mNormal);
    }
  }
  if (count != 0) {
    removeEmptyFaces();
    removeUnusedVertices();
    invalidateCaches();
  }
  return count;
}

uint64_t Mesh::countZeroLengthNormals(double minLength) const {
  return static_cast<uint64_t>(std::count_if(mVertexNormals.begin(), mVertexNormals.end(),
                                             [&](const Vector3<double>& n) { return n.length() < minLength; }));
}

} // namespace util
