//===- util/mesh/MeshMeasures.cpp - Volume, boundary, height, concavity ---===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

/// sin²(1 degree): turns smaller than about a degree are not reflex.
double sinSquaredOneDegree() {
  static const double value = std::sin(kDegreesToRadians) * std::sin(kDegreesToRadians);
  return value;
}

/// v / |v|, or (0, 1, 0) when |v| is at most 1e-25.
Vector3<double> unit(Vector3<double> v) {
  v.normalize();
  return v;
}

} // namespace

// Sums a pyramid from the origin over each face: n · p is the plane's signed distance, the same
// for any corner, so the first will do. This needs unit normals and a closed surface. A unit cube
// with one corner at the origin gets 1 from each of its three far faces, and 3 / 3 = 1.
double Mesh::getVolume() const {
  double sum = 0.0;
  for (const MeshFace& face : mFaces) {
    if (face.getCornerCount() < 3)
      continue;
    const Vector3<double>& p = mVertexCoords[face.mVertexIndices[0]];
    sum += face.mNormal.dot(p) * computeFaceArea(mVertexCoords, face, face.mNormal);
  }
  return sum * 0.3333333333333333;
}

double Mesh::getBoundaryLength() const {
  if (!mPoints.empty())
    return 0.0;
  double sum = 0.0;
  if (!mLines.empty()) {
    for (const MeshFace& line : mLines)
      if (line.getCornerCount() >= 2)
        sum += (mVertexCoords[line.mVertexIndices[1]] - mVertexCoords[line.mVertexIndices[0]]).length();
    return sum;
  }
  // An edge used by one face only lies on the boundary. The key packs its two vertex indices, one
  // in the upper and one in the lower 32 bits.
  for (const auto& [key, uses] : *getEdgeMap())
    if (uses == 1)
      sum += (mVertexCoords[uint32_t(key >> 32)] - mVertexCoords[uint32_t(key)]).length();
  return sum;
}

double Mesh::getLowerHeight() const {
  double low = kLargestFloat, top = kLargestFloat;
  bool found = false;
  for (const MeshFace& face : mFaces) {
    const uint32_t n = face.getCornerCount();
    // Every pair i < j: the last corner enters only as a second member.
    for (uint32_t i = 0; i < n; ++i) {
      const Vector3<double>& a = mVertexCoords[face.mVertexIndices[i]];
      for (uint32_t j = i + 1; j < n; ++j) {
        const Vector3<double>& b = mVertexCoords[face.mVertexIndices[j]];
        low = std::min(low, a.y);
        // Two corners at nearly the same x and z form an upright pair. The lowest upper end
        // counts: sides from 0 to 3 and from 0 to 2 give a height of 2.
        if (std::fabs(a.x - b.x) < kAboveEachOtherDistance && std::fabs(a.z - b.z) < kAboveEachOtherDistance) {
          found = true;
          top = std::min(top, std::max(a.y, b.y));
        }
      }
    }
  }
  return found ? top - low : 0.0;
}

bool Mesh::hasReflexCorner(const MeshFace& face) const {
  const uint32_t n = face.getCornerCount();
  if (n <= 3)
    return false;
  const double limit = sinSquaredOneDegree();
  auto corner = [&](uint32_t k) -> const Vector3<double>& { return mVertexCoords[face.mVertexIndices[k]]; };
  Vector3<double> previous = unit(corner(0) - corner(n - 1));
  for (uint32_t i = 0; i < n; ++i) {
    const Vector3<double> d = unit(corner((i + 1) % n) - corner(i));
    // Both edges have unit length, so the squared length of the cross product is sin² of the turn.
    // A reflex turn points against the face normal, which therefore has to match the corner order.
    const Vector3<double> turn = previous.cross(d);
    if (turn.lengthSquared() >= limit && turn.dot(face.mNormal) < 0.0)
      return true;
    previous = d;
  }
  return false;
}

// Faces are tested one by one; the angles between neighbouring faces are not looked at.
bool Mesh::isConcave() const {
  if (!mHoles.empty())
    return true;
  return std::any_of(mFaces.begin(), mFaces.end(), [this](const MeshFace& face) { return hasReflexCorner(face); });
}

} // namespace util
