//===- core/builtins/EulerAngleDifference.cpp - Shortest turn between orientations ===//
#include "core/builtins/EulerAngleDifference.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"

#include <cfloat>
#include <cmath>

namespace GC {

namespace {

// Going through the rotation matrix removes the choice between equivalent triples, since the
// angles are read back from the matrix alone.
util::Vector3<double> canonical(const util::Vector3<double>& angles) {
  util::Matrix<double> rotation;
  util::rotationMatrixXYZ(rotation, angles.x, angles.y, angles.z);
  util::Vector3<double> out;
  rotation.toEulerAnglesDeg(out);
  return out;
}

} // namespace

util::Vector3<double> eulerAngleDifference(const util::Vector3<double>& first, const util::Vector3<double>& second) {
  const util::Vector3<double> a = canonical(first);
  const util::Vector3<double> b = canonical(second);
  // Adding 180 to x and z while replacing y by 180 - y gives the same rotation, as does a full
  // turn of x or z. For canonical a = (-170, 0, 0) and b = (170, 0, 0), b itself is 340 away but
  // (-190, 0, 0) only 20, so the answer is (-20, 0, 0).
  const util::Vector3<double> candidates[5] = {
      b,
      {b.x + 180.0, 180.0 - b.y, b.z + 180.0},
      {b.x - 180.0, -180.0 - b.y, b.z - 180.0},
      {b.x - 360.0, b.y, b.z},
      {b.x, b.y, b.z - 360.0},
  };
  size_t best = 0;
  double bestDistance = (candidates[0] - a).length();
  // An infinite or NaN first distance must not win against finite ones.
  if (!(bestDistance < static_cast<double>(FLT_MAX)))
    bestDistance = static_cast<double>(FLT_MAX);
  for (size_t k = 1; k < 5; ++k) {
    const double distance = (candidates[k] - a).length();
    // A NaN distance fails this test; if no candidate passes, b itself is used.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return candidates[best] - a;
}

} // namespace GC
