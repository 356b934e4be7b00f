//===- util/mesh/InstanceTransforms.cpp - Boxes along lines, points -------===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/OrientedFrame.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

// The records' vertices and normals in the target space. Only the normals
// are needed of the records, so they are not copied.
struct PlacedRecords {
  std::vector<Vector3<double>> positions;
  std::vector<Vector3<double>> normals;
};

PlacedRecords placeRecords(const Mesh& mesh, const std::vector<MeshFace>& records, const Matrix<double>& M,
                           std::vector<Matrix<double>>& out) {
  PlacedRecords placed;
  placed.positions.resize(mesh.mVertexCoords.size());
  for (size_t v = 0; v < mesh.mVertexCoords.size(); ++v)
    M.transformPoint(placed.positions[v], mesh.mVertexCoords[v]);
  Matrix<double> C;
  cofactorMatrix4(M, C);
  placed.normals.resize(records.size());
  for (size_t r = 0; r < records.size(); ++r) {
    C.transformDirection(placed.normals[r], records[r].mNormal);
    placed.normals[r].normalize();
  }
  out.clear();
  out.resize(records.size());
  return placed;
}

// P = T(origin), then P·R(frame angles) unless all three are 0.
Matrix<double> placedFrame(const Vector3<double>& origin, const Vector3<double>& x, const Vector3<double>& y,
                           const Vector3<double>& z) {
  Matrix<double> P;
  translateMatrix4(P, origin);
  Vector3<double> angles;
  computeOrientedFrame(x, y, z, angles.x, angles.y, angles.z);
  rotateMatrix4XYZ(P, angles);
  return P;
}

} // namespace

void Mesh::computeLineInstanceTransforms(const Matrix<double>& transform, double width,
                                         std::vector<Matrix<double>>& out) const {
  const PlacedRecords placed = placeRecords(*this, mLines, transform, out);
  for (size_t r = 0; r < mLines.size(); ++r) {
    const IndexList& vertices = mLines[r].mVertexIndices;
    if (vertices.size() < 2)
      continue;
    const Vector3<double>& a = placed.positions[vertices[0]];
    Vector3<double> e = placed.positions[vertices[1]] - a;
    double length;
    e.normalize(length);
    const Vector3<double>& n = placed.normals[r];
    Vector3<double> y = n.cross(e);
    y.normalize();
    Matrix<double>& P = out[r];
    P = placedFrame(a, e, y, n);
    // P·S with S: (x, y, z) -> (L·x, w·(y - 0.5), w·(z - 0.5)).
    for (size_t i = 0; i < 4; ++i) {
      P[i] *= length;
      P[4 + i] *= width;
      P[8 + i] *= width;
      P[12 + i] -= 0.5 * (P[4 + i] + P[8 + i]);
    }
  }
}

void Mesh::computePointInstanceTransforms(const Matrix<double>& transform, double size,
                                          std::vector<Matrix<double>>& out) const {
  const PlacedRecords placed = placeRecords(*this, mPoints, transform, out);
  for (size_t r = 0; r < mPoints.size(); ++r) {
    const IndexList& vertices = mPoints[r].mVertexIndices;
    if (vertices.empty())
      continue;
    const Vector3<double>& n = placed.normals[r];
    // The world axis along which n is shortest (x on ties).
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    Vector3<double> reference(1, 0, 0);
    if (std::min(ax, ay) > az)
      reference = Vector3<double>(0, 0, 1);
    else if (ax > ay)
      reference = Vector3<double>(0, 1, 0);
    Vector3<double> x = n.cross(reference);
    x.normalize();
    Vector3<double> z = x.cross(n);
    z.normalize();
    Matrix<double>& P = out[r];
    P = placedFrame(placed.positions[vertices[0]], x, n, z);
    // P·S with S: (x, y, z) -> s·((x, y, z) - 0.5).
    for (size_t i = 0; i < 4; ++i) {
      P[12 + i] -= 0.5 * size * (P[i] + P[4 + i] + P[8 + i]);
      P[i] *= size;
      P[4 + i] *= size;
      P[8 + i] *= size;
    }
  }
}

} // namespace util
