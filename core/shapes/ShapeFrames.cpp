//===- core/shapes/ShapeFrames.cpp - Frames built around a direction ------===//
#include "core/shapes/Shape.h"

#include "util/OrientedFrame.h"

namespace {

/// A projection of the scope's axis onto the plane across the direction
/// shorter than this gives no usable frame axis.
constexpr double kShortestProjection = 8e-4;

} // namespace

void Shape::computeDirectionFrame(const util::Vector3<double>& d, util::Vector3<double>& angles,
                                  util::Matrix<double>* frame) const {
  util::Matrix<double> rotation;
  util::rotateMatrix4XYZ(rotation, mScopeRotation);
  auto across = [&](const util::Vector3<double>& axis) {
    util::Vector3<double> x0;
    rotation.transformDirection(x0, axis);
    return x0 - d * x0.dot(d);
  };
  util::Vector3<double> x = across(util::Vector3<double>(1.0, 0.0, 0.0));
  if (x.length() < kShortestProjection)
    x = across(util::Vector3<double>(0.0, 1.0, 0.0));
  x.normalize();
  const util::Vector3<double> z = x.cross(d);
  if (frame != nullptr) {
    util::Matrix<double>& m = *frame;
    m.setIdentity();
    const util::Vector3<double>* columns[3] = {&x, &d, &z};
    for (size_t c = 0; c < 3; ++c)
      for (size_t r = 0; r < 3; ++r)
        m[4 * c + r] = (*columns[c])[r];
    for (size_t r = 0; r < 3; ++r)
      m[12 + r] = mScopePosition[r];
  }
  util::computeOrientedFrame(x, d, z, angles.x, angles.y, angles.z);
}
