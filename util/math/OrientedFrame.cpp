//===- util/math/OrientedFrame.cpp - Euler angles of an orthonormal frame -===//
#include "util/OrientedFrame.h"

#include "util/GeometryUtils.h"
#include "util/math/MathTolerances.h"

#include <array>
#include <cmath>

namespace util {

// Turns three orthonormal axes into Euler angles in degrees. computeOrientedFrame takes the closed
// form first; only when that reports a z.z near 0 does it rebuild the rotation, measure its
// distance from the axes and perhaps try again from a turned frame. The angles that win pass
// through canonicalizeEulerAngles, which prefers the equivalent triple with more near-zero angles.
bool computeOrientedFrameDirect(const Vector3<double>& x, const Vector3<double>& y, const Vector3<double>& z,
                                double& rx, double& ry, double& rz) {
  const double ax = std::atan2(y.z, z.z);
  const double ay = std::atan2(-x.z, std::sqrt(x.x * x.x + x.y * x.y));
  const double az = std::atan2(std::sin(ax) * z.x - std::cos(ax) * y.x, std::cos(ax) * y.y - std::sin(ax) * z.y);
  rx = ax * kRadiansToDegrees;
  ry = ay * kRadiansToDegrees;
  rz = az * kRadiansToDegrees;
  // True asks the caller to check the angles and is no sign of success; they are written either
  // way.
  return std::fabs(z.z) < kEulerCheckZ;
}

// Summed distance of the rotation's columns from the given axes.
static double frameError(const Vector3<double>& x, const Vector3<double>& y, const Vector3<double>& z, double rx,
                         double ry, double rz) {
  Matrix<double> R;
  rotationMatrixXYZ(R, rx, ry, rz);
  const Vector3<double> columns[3] = {Vector3<double>(R[0], R[1], R[2]), Vector3<double>(R[4], R[5], R[6]),
                                      Vector3<double>(R[8], R[9], R[10])};
  return (x - columns[0]).length() + (y - columns[1]).length() + (z - columns[2]).length();
}

void computeOrientedFrame(const Vector3<double>& x, const Vector3<double>& y, const Vector3<double>& z, double& rx,
                          double& ry, double& rz) {
  if (computeOrientedFrameDirect(x, y, z, rx, ry, rz)) {
    const double error = frameError(x, y, z, rx, ry, rz);
    if (error > kEulerRetryError) {
      // Near the singular case a slightly turned frame can have a closed
      // form that fits the given axes better.
      const double keptX = rx, keptY = ry, keptZ = rz;
      Matrix<double> Q;
      rotationMatrixXYZ(Q, kEulerRetryTurnDegrees, kEulerRetryTurnDegrees, kEulerRetryTurnDegrees);
      Vector3<double> qx, qy, qz;
      Q.transformDirection(qx, x);
      Q.transformDirection(qy, y);
      Q.transformDirection(qz, z);
      // The turn is not undone, so the new angles are measured against the original axes. They
      // stay unless they fit worse; a tie keeps them.
      computeOrientedFrameDirect(qx, qy, qz, rx, ry, rz);
      if (error < frameError(x, y, z, rx, ry, rz)) {
        rx = keptX;
        ry = keptY;
        rz = keptZ;
      }
    }
  }
  canonicalizeEulerAngles(rx, ry, rz);
}

// One turn is enough for angles from -540 to 540; 180 and -180 both stay as they are.
static double wrapOnce(double angle) {
  if (angle > 180.0)
    angle -= 360.0;
  if (angle < -180.0)
    angle += 360.0;
  return angle;
}

void canonicalizeEulerAngles(double& rx, double& ry, double& rz) {
  // The second and third rows name the same rotation as the first. For (180, 0, 180) the first
  // scores 1, the second wraps to (0, 180, 0) and scores 2, and the third only ties, so (0, 180,
  // 0) is the result.
  const std::array<std::array<double, 3>, 5> candidates = {{{rx, ry, rz},
                                                            {rx + 180.0, 180.0 - ry, rz + 180.0},
                                                            {rx - 180.0, -180.0 - ry, rz - 180.0},
                                                            {rx - 360.0, ry, rz},
                                                            {rx, ry, rz - 360.0}}};
  int bestScore = -1;
  std::array<double, 3> best{};
  for (const std::array<double, 3>& candidate : candidates) {
    std::array<double, 3> wrapped;
    int score = 0;
    for (size_t k = 0; k < 3; ++k) {
      wrapped[k] = wrapOnce(candidate[k]);
      if (std::fabs(wrapped[k]) < kEulerZeroAngle)
        ++score;
    }
    // On a tie the earlier row wins, so the given angles stand unless another row has more zeros.
    if (score > bestScore) {
      bestScore = score;
      best = wrapped;
    }
  }
  rx = best[0];
  ry = best[1];
  rz = best[2];
}

} // namespace util
