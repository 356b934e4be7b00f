//===- util/mesh/FaceNormalArea.cpp - Newell normal and area of a face ----===//
#include "util/FaceMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace util {

namespace {

// Faces up to this many corners are measured on the stack.
constexpr size_t kStackCorners = 30;

struct CornerSource {
  const std::vector<Vector3<double>>& coords;
  const MeshFace* face;

  size_t size() const { return face ? face->mVertexIndices.size() : coords.size(); }
  const Vector3<double>& operator[](size_t j) const { return face ? coords[face->mVertexIndices[j]] : coords[j]; }
};

} // namespace

bool computeFaceNormal(const std::vector<Vector3<double>>& coords, const MeshFace* face, Vector3<double>& out) {
  const CornerSource corners{coords, face};
  const size_t n = corners.size();
  if (n < 3) {
    out = Vector3<double>(0, 1, 0);
    return false;
  }
  const Vector3<double> origin = corners[0];
  Vector3<double> sum;
  Vector3<double> previous = corners[n - 1] - origin;
  Vector3<double> current = Vector3<double>();
  for (size_t j = 0; j < n; ++j) {
    // No remainder: an integer division per corner costs more than the sums.
    const Vector3<double> next = corners[j + 1 == n ? 0 : j + 1] - origin;
    sum.x += current.y * (next.z - previous.z);
    sum.y += current.z * (next.x - previous.x);
    sum.z += current.x * (next.y - previous.y);
    previous = current;
    current = next;
  }
  out = sum;
  return out.normalize();
}

double computeFaceArea(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                       const Vector3<double>& normal) {
  const size_t n = face.mVertexIndices.size();
  if (n < 3)
    return 0.0;
  Vector3<double> nn = normal;
  auto pickAxis = [](const Vector3<double>& v) {
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax > ay && ax > az)
      return 0;
    if (ay > az && !(ax > ay))
      return 1;
    return 2;
  };
  int axis = pickAxis(nn);
  // A zero stored normal would divide by zero: measure with the corners' own.
  if (!(std::fabs(nn[axis]) > kDegenerateLength)) {
    computeFaceNormal(coords, &face, nn);
    axis = pickAxis(nn);
  }
  const size_t iu = (axis + 1) % 3;
  const size_t iv = (axis + 2) % 3;
  std::array<double, kStackCorners> uStack, vStack;
  std::unique_ptr<double[]> uHeap, vHeap;
  double* u = uStack.data();
  double* v = vStack.data();
  if (n > kStackCorners) {
    uHeap.reset(new double[n]);
    vHeap.reset(new double[n]);
    u = uHeap.get();
    v = vHeap.get();
  }
  // Relative to the first corner: far from the origin the differences of
  // absolute coordinates would lose the digits of a small face.
  const Vector3<double>& origin = coords[face.mVertexIndices[0]];
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double>& p = coords[face.mVertexIndices[i]];
    u[i] = p[iu] - origin[iu];
    v[i] = p[iv] - origin[iv];
  }
  double a = 0.0;
  for (size_t i = 0; i < n; ++i)
    a += u[i] * (v[(i + 1) % n] - v[(i + n - 1) % n]);
  a *= 0.5;
  return std::fabs(a / nn[axis]);
}

bool areIndicesUnique(IndexList indices) {
  std::sort(indices.begin(), indices.end());
  return std::adjacent_find(indices.begin(), indices.end()) == indices.end();
}

} // namespace util
