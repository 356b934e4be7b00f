//===- util/mesh/TrimPlane.cpp - util::TrimPlane --------------------------===//
#include "util/TrimPlane.h"

#include "util/mesh/MeshTolerances.h"

#include <cmath>

namespace util {

// Keeps a mesh together with one edge and sorts that edge into horizontal or vertical; copying
// through a transform moves both edge ends along with the mesh and classifies the moved edge
// afresh, and clone hands out such a copy.
TrimPlane::TrimPlane(const std::string& name, const std::vector<Vector3<double>>& coords, const MeshFace& face,
                     const Vector3<double>& edgeStart, const Vector3<double>& edgeEnd)
    : Mesh(name, coords, face), mEdgeStart(edgeStart), mEdgeEnd(edgeEnd) {}

TrimPlane::~TrimPlane() = default;

TrimPlane::TrimPlane(const TrimPlane& other, const Matrix<double>& transform)
    : Mesh(other, transform), mCrossing(other.mCrossing) {
  transform.transformPoint(mEdgeStart, other.mEdgeStart);
  transform.transformPoint(mEdgeEnd, other.mEdgeEnd);
  classify();
}

std::unique_ptr<Mesh> TrimPlane::clone(const Matrix<double>& transform) const {
  return std::make_unique<TrimPlane>(*this, transform);
}

void TrimPlane::classify() {
  const Vector3<double> d = mEdgeStart - mEdgeEnd;
  if (std::fabs(d.y) < kTrimPlaneFlat) {
    mHorizontal = 1;
    return;
  }
  const double h = std::sqrt(d.x * d.x + d.z * d.z);
  if (h <= kTrimPlaneFlat) {
    mVertical = 1;
    return;
  }
  // Both h and |d.y| have passed the flatness tests here, so the quotient is well defined. Equal
  // run and rise, say h = 2 and d.y = -2, give atan(1), 45 degrees from vertical.
  const double fromVertical = std::atan(h / std::fabs(d.y)) * kRadiansToDegrees;
  if (fromVertical < kTrimPlaneVerticalDegrees)
    mVertical = 1;
  else
    mHorizontal = 1;
}

} // namespace util
