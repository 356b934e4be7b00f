//===- util/mesh/FaceInset.cpp - Inset face corners, recentred copies -----===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

// g++ 12 vectorises a double -> float -> double round trip into nothing, so the
// rounding goes through a volatile float that the optimiser must keep.
double roundToFloat(double v) {
  volatile float rounded = static_cast<float>(v);
  return rounded;
}

} // namespace

std::unique_ptr<Mesh> Mesh::insetFaceCorners(double x) const {
  const BoundingBox& box = *getBoundingBox();
  double D = 0.0;
  for (double bound : box)
    D = std::max(D, std::fabs(bound));
  // Relative to the size of the coordinates, so the caller's scale decides
  // how far corners move; far from the origin they move farther.
  const double d = D * x;

  std::vector<MeshFace> faces(mFaces);
  size_t cornerCount = 0;
  for (const MeshFace& face : mFaces)
    cornerCount += face.mVertexIndices.size();
  std::vector<Vector3<double>> coords;
  coords.reserve(cornerCount);
  for (MeshFace& face : faces)
    for (uint32_t& v : face.mVertexIndices) {
      coords.push_back(mVertexCoords[v]);
      v = static_cast<uint32_t>(coords.size() - 1);
    }

  for (size_t i = 0; i < mFaces.size(); ++i) {
    const MeshFace& source = mFaces[i];
    const uint32_t n = source.getCornerCount();
    for (uint32_t j = 0; j < n; ++j) {
      Vector3<double> arriving, leaving;
      computeInwardEdgeNormal(arriving, mVertexCoords, source, (j + n - 1) % n);
      computeInwardEdgeNormal(leaving, mVertexCoords, source, j);
      Vector3<double> m = arriving + leaving;
      m.normalize();
      coords[faces[i].mVertexIndices[j]] += m * d;
    }
  }

  auto result = std::make_unique<Mesh>(mName, coords, mVertexNormals, mUVSets, faces, mMaterial, mHoles);
  result->mTagSets = mTagSets;
  return result;
}

std::unique_ptr<Mesh> Mesh::centerAtVertexCentroid(Vector3<double>& centroid) const {
  centroid = Vector3<double>();
  if (!mVertexCoords.empty()) {
    for (const Vector3<double>& p : mVertexCoords)
      centroid += p;
    const double n = static_cast<double>(mVertexCoords.size());
    centroid = Vector3<double>(centroid.x / n, centroid.y / n, centroid.z / n);
  }
  // The consumer computes in single precision: store exactly what it will
  // read, so both agree on every coordinate.
  std::vector<Vector3<double>> coords(mVertexCoords);
  for (Vector3<double>& p : coords)
    p = Vector3<double>(roundToFloat(p.x - centroid.x), roundToFloat(p.y - centroid.y), roundToFloat(p.z - centroid.z));
  auto result = std::make_unique<Mesh>(mName, coords, mVertexNormals, mUVSets, mFaces, mMaterial, mHoles);
  result->setMaterials(mMaterials, mMaterialStarts);
  result->mTagSets = mTagSets;
  return result;
}

} // namespace util
