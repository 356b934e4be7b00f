//===- util/boolean/FaceTriangulation.cpp - Constrained face triangles ----===//
#include "util/boolean/BoolMesh.h"

#include "util/FaceMeasures.h"
#include "util/cdt/ConstrainedTriangulator.h"

#include <algorithm>
#include <utility>

namespace util {

bool BoolMesh::triangulateFaces(bool recomputeNormals, bool onlyMarked) {
  std::vector<uint32_t> positionMap(std::max<size_t>(mVertices.size(), 4), 0);
  std::vector<Triangle> triangles;
  IndexList order;
  order.reserve(mFaceOrder.size());
  // A face of n corners gives about n - 2 triangles, two more per hole
  // and one more per interior corner: reserve for n + 2 pieces each, so
  // that the face records (hundreds of bytes each) move at most once.
  size_t pieces = 0;
  for (const Face& face : mFaces)
    if (face.mCorners.size() > 3 && (!onlyMarked || face.mCandidate || face.mHasHoles))
      pieces += face.mCorners.size() + 2;
  mFaces.reserve(mFaces.size() + pieces);
  // Each piece adds about one and a half edges.
  mEdges.reserve(mEdges.size() + pieces + pieces / 2);
  for (uint32_t d : mFaceOrder) {
    order.push_back(d);
    const Face& face = mFaces[d];
    if (face.mCorners.size() <= 3 || (onlyMarked && !face.mCandidate && !face.mHasHoles))
      continue;
    if (positionMap.size() < mVertices.size())
      positionMap.resize(mVertices.size(), 0);
    if (!triangulateFace(d, triangles, positionMap))
      return false;
    const uint32_t firstNew = static_cast<uint32_t>(mFaces.size());
    replaceFaceByTriangles(d, triangles);
    if (recomputeNormals)
      updateFaceNormal(d);
    for (uint32_t f = firstNew; f < mFaces.size(); ++f) {
      order.push_back(f);
      if (recomputeNormals)
        updateFaceNormal(f);
    }
  }
  mFaceOrder = std::move(order);
  for (const Edge& edge : mEdges)
    if (edge.mFaces.empty())
      return false;
  return true;
}

bool BoolMesh::triangulateFace(uint32_t face, std::vector<Triangle>& triangles, std::vector<uint32_t>& positionMap) {
  triangles.clear();
  const Face& d = mFaces[face];
  const int axis = dominantAxis(d.mNormal);
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  mScratchPoints.clear();
  for (uint32_t k = 0; k < d.mCorners.size(); ++k) {
    // A vertex listed twice keeps its last position.
    positionMap[d.mCorners[k]] = k;
    const Vector3<double>& p = mVertices[d.mCorners[k]].mPosition;
    mScratchPoints.emplace_back(p[u], p[v]);
  }
  mScratchConstraints.clear();
  for (uint32_t e : d.mEdges)
    mScratchConstraints.emplace_back(positionMap[mEdges[e].mFirst], positionMap[mEdges[e].mSecond]);
  if (!ConstrainedTriangulator().triangulate(mScratchPoints, mScratchConstraints, d.mHasHoles, mScratchTriangles) ||
      mScratchTriangles.empty())
    return false;
  // Counter-clockwise in the projection is counter-clockwise about the
  // axis; a normal pointing the other way needs the other winding.
  const bool flip = d.mNormal[axis] < 0.0;
  triangles.resize(mScratchTriangles.size());
  for (size_t k = 0; k < triangles.size(); ++k) {
    const auto& t = mScratchTriangles[k];
    triangles[k].assign({t[0], flip ? t[2] : t[1], flip ? t[1] : t[2]});
  }

  // Triangles on source sides first, then on intersection curves, each
  // turned so that the side is its first.
  IndexList edges = d.mEdges;
  auto sourceEnd = std::stable_partition(edges.begin(), edges.end(), [&](uint32_t e) { return mEdges[e].mSource; });
  std::stable_partition(sourceEnd, edges.end(), [&](uint32_t e) { return mEdges[e].mOnIntersection; });
  size_t placed = 0;
  for (uint32_t e : edges) {
    const uint32_t s = positionMap[mEdges[e].mFirst];
    const uint32_t t = positionMap[mEdges[e].mSecond];
    const int wanted = mEdges[e].mSource ? 1 : 2;
    int found = 0;
    for (size_t j = placed; j < triangles.size() && found < wanted; ++j) {
      Triangle& tri = triangles[j];
      int side = -1;
      for (int i = 0; i < 3; ++i) {
        const uint32_t p = tri[i], q = tri[(i + 1) % 3];
        if ((p == s && q == t) || (p == t && q == s)) {
          side = i;
          break;
        }
      }
      if (side < 0)
        continue;
      std::rotate(tri.begin(), tri.begin() + side, tri.end());
      std::swap(triangles[j], triangles[placed]);
      ++placed;
      ++found;
    }
  }
  return true;
}

void BoolMesh::replaceFaceByTriangles(uint32_t face, const std::vector<Triangle>& triangles) {
  // The attribute lists of a triangle: the face's values at its corners.
  auto pick = [](const IndexList& values, const Triangle& t) {
    return values.empty() ? IndexList() : IndexList{values[t[0]], values[t[1]], values[t[2]]};
  };
  // A copy: growing the face list may move the face's own material.
  const Material material = mFaces[face].mMaterial;
  for (size_t k = 1; k < triangles.size(); ++k) {
    // Built in place: a record is hundreds of bytes.
    mFaces.emplace_back(material);
    const Face& d = mFaces[face];
    Face& piece = mFaces.back();
    piece.mCorners = pick(d.mCorners, triangles[k]);
    piece.mNormalIndices = pick(d.mNormalIndices, triangles[k]);
    for (size_t i = 0; i < kUVSetCount; ++i)
      piece.mUVIndices[i] = pick(d.mUVIndices[i], triangles[k]);
    piece.mNormal = d.mNormal;
    piece.mTagSet = d.mTagSet;
    piece.mCandidate = d.mCandidate;
    piece.mLabel = d.mLabel;
    linkTriangleSides(static_cast<uint32_t>(mFaces.size() - 1));
  }
  Face& d = mFaces[face];
  for (uint32_t e : d.mEdges) {
    IndexList& faces = mEdges[e].mFaces;
    faces.erase(std::remove(faces.begin(), faces.end(), face), faces.end());
  }
  d.mEdges.clear();
  const Triangle& first = triangles.front();
  d.mCorners = pick(d.mCorners, first);
  d.mNormalIndices = pick(d.mNormalIndices, first);
  for (size_t i = 0; i < kUVSetCount; ++i)
    d.mUVIndices[i] = pick(d.mUVIndices[i], first);
  d.mHasHoles = false;
  linkTriangleSides(face);
}

void BoolMesh::linkTriangleSides(uint32_t face) {
  const IndexList corners = mFaces[face].mCorners;
  for (size_t k = 0; k < 3; ++k)
    addEdge(corners[k], corners[(k + 1) % 3], face, false, -1, true);
}

} // namespace util
