//===- util/OrientedFrame.h - Euler angles of an orthonormal frame --------===//
//
// The inverse of util::rotationMatrixXYZ: three unit axes (the columns of a
// rotation) to Euler angles in degrees, composed as Rz·Ry·Rx. Among the
// equivalent angle triples the one with the most zero components is chosen,
// so axis-aligned frames get simple angles.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_ORIENTEDFRAME_H
#define UTIL_ORIENTEDFRAME_H

#include "util/Vector.h"
#include "vrd/Export.h"

namespace util {

/// The closed-form angles (degrees) of the frame with columns x, y, z.
/// Answers whether |z.z| < 1e-4, where the closed form may not reproduce
/// the frame and computeOrientedFrame checks it.
VRD_API bool computeOrientedFrameDirect(const Vector3<double>& x, const Vector3<double>& y, const Vector3<double>& z,
                                        double& rx, double& ry, double& rz);

/// Angles (degrees) such that rotationMatrixXYZ(rx, ry, rz) has the columns
/// x, y, z: the closed form, checked near the singular case against a retry
/// on the axes turned by 0.1 degrees about each axis (the better fit wins),
/// then canonicalised.
VRD_API void computeOrientedFrame(const Vector3<double>& x, const Vector3<double>& y, const Vector3<double>& z,
                                  double& rx, double& ry, double& rz);

/// Replaces the angles by the equivalent triple with the most components
/// whose magnitude is below 1e-8 (the given triple on ties), each component
/// wrapped once into [-180, 180].
VRD_API void canonicalizeEulerAngles(double& rx, double& ry, double& rz);

} // namespace util

#endif // UTIL_ORIENTEDFRAME_H
