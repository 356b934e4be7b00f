//===- util/mesh/MeshCleanup.cpp - Repeated corners, split faces, small faces ===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include "SameMaterial.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace util {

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
  for (uint32_t& v : mVertexIndices) {
    uint32_t& c = count[v];
    if (c > 1) {
      --c;
      const Vector3<double> p = mesh.mVertexCoords[v]; // addVertex may reallocate
      v = mesh.addVertex(p);
    }
  }
}

namespace {

// The corner positions of a face whose vertex occurs more than once, in
// corner order; empty when every vertex occurs once.
std::vector<uint32_t> repeatedCornerPositions(const MeshFace& face) {
  IndexList sorted = face.mVertexIndices;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
    return {};
  std::vector<uint32_t> positions;
  for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
    const auto range = std::equal_range(sorted.begin(), sorted.end(), face.mVertexIndices[i]);
    if (range.second - range.first > 1)
      positions.push_back(i);
  }
  return positions;
}

} // namespace

bool Mesh::fixInconsistentFaces(bool keepEmptyFaces, bool noSplit, IndexList* removed, bool noHoleCheck) {
  bool result = false;
  std::map<uint32_t, IndexList> splitFaces;
  for (size_t f = 0; f < mFaces.size(); ++f) {
    if (mFaces[f].mVertexIndices.empty())
      continue;
    result |= mFaces[f].removeRepeatedCorners();
    if (noSplit || mFaces[f].getCornerCount() <= 3)
      continue;
    const std::vector<uint32_t> positions = repeatedCornerPositions(mFaces[f]);
    if (positions.empty())
      continue;
    result = true;
    const MeshFace source = mFaces[f];
    const uint32_t n = source.getCornerCount();
    const size_t k = positions.size();
    const size_t firstNew = mFaces.size();
    for (size_t i = 0; i < k; ++i) {
      const uint32_t p = positions[i], q = positions[(i + 1) % k];
      const uint32_t r = p >= q ? q - p + n : q - p;
      if (r <= 2)
        continue;
      MeshFace piece;
      for (uint32_t c = p; c != q; c = (c + 1) % n)
        piece.appendCornerFrom(source, c, false);
      piece.mNormal = source.mNormal;
      piece.mNormalsPerEdge = source.mNormalsPerEdge;
      piece.mTagSet = source.mTagSet;
      computeFaceNormal(mVertexCoords, &piece, piece.mNormal);
      mFaces.push_back(std::move(piece));
    }
    const size_t appended = mFaces.size() - firstNew;
    if (appended == 1) {
      mFaces[f] = std::move(mFaces.back());
      mFaces.pop_back();
      continue;
    }
    mFaces[f].clear();
    if (!mHoles.empty()) {
      IndexList& pieces = splitFaces[static_cast<uint32_t>(f)];
      for (size_t g = firstNew; g < mFaces.size(); ++g)
        pieces.push_back(static_cast<uint32_t>(g));
    }
    if (!mMaterials.empty() && appended > 0) {
      const Material material = findFaceGroup(static_cast<uint32_t>(f));
      if (!sameOwnValues(material, mMaterials.back())) {
        mMaterials.push_back(material);
        mMaterialStarts.push_back(static_cast<uint32_t>(firstNew));
      }
    }
  }
  if (!splitFaces.empty())
    throw std::logic_error("not implemented: hole lists of split faces");
  if (!noHoleCheck && !mHoles.empty()) {
    const FaceHoleMap map(mHoles);
    for (const auto& entry : map.mHolesOf) {
      const bool outerEmpty = mFaces[entry.first].mVertexIndices.empty();
      for (uint32_t h : entry.second) {
        if (mFaces[h].mVertexIndices.empty())
          continue;
        if (!outerEmpty)
          throw std::logic_error("not implemented: hole containment check");
        mFaces[h].clear();
        result = true;
      }
    }
  }
  if (!keepEmptyFaces)
    removeEmptyFaces(removed);
  invalidateCaches();
  return result;
}

uint64_t Mesh::removeSmallFaces(double minArea, bool noCompaction) {
  uint64_t count = 0;
  for (MeshFace& face : mFaces) {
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

uint64_t Mesh::countZeroLengthNormals(double minLength) const {
  return static_cast<uint64_t>(std::count_if(mVertexNormals.begin(), mVertexNormals.end(),
                                             [&](const Vector3<double>& n) { return n.length() < minLength; }));
}

} // namespace util
