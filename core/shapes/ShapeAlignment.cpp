//===- core/shapes/ShapeAlignment.cpp - Scopes fitted to geometry ---------===//
#include "core/shapes/Shape.h"

#include "util/OrientedFrame.h"
#include "util/math/AxisFrames.h"

#include <stdexcept>
#include <string>

void Shape::alignScopeToGeometry(Shape& shape, int32_t mode) {
  if (mode != 1)
    throw std::runtime_error("not implemented: Shape::alignScopeToGeometry mode " + std::to_string(mode));
  const util::BoundingBox box = shape.mGeometry->getBoundingBox();
  shape.mPivotPosition = util::Vector3<double>(0.0, 0.0, 0.0);
  shape.mPivotOrientation = util::Vector3<double>(0.0, 0.0, 0.0);
  shape.mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
  // A geometry without vertices has the empty box (min above max): its scope
  // collapses onto the origin instead of spanning -DBL_MAX.
  if (box[0] > box[3] || box[1] > box[4] || box[2] > box[5]) {
    shape.mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
    shape.mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
    return;
  }
  shape.mScopePosition = util::Vector3<double>(box[0], box[1], box[2]);
  shape.mScopeSize = util::Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
}

void Shape::reframeToAxes(const util::Vector3<double>& angles) {
  const util::Matrix<double> oldPivot = mTrimPlanes.empty() ? util::Matrix<double>() : getPivotMatrix();
  util::Matrix<double> turn;
  util::rotationMatrixXYZ(turn, angles.x, angles.y, angles.z);
  util::Matrix<double> toNew;
  util::multiplyMatrix4(toNew, turn.transposed(), getPivotMatrix());
  util::multiplyMatrix4InPlace(toNew, getScopeMatrix());
  if (isGeometryEmpty()) {
    mScopePosition = util::Vector3<double>(toNew[12], toNew[13], toNew[14]);
    mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
    mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
  } else {
    util::multiplyMatrix4InPlace(toNew, mGeometry->computeScopeTransform(mScopeSize));
    setGeometryProxy(GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*mGeometry, toNew).release()));
    mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
    mScopeRotation = util::Vector3<double>(0.0, 0.0, 0.0);
    fitScopeToGeometry(false);
  }
  turn.transformDirection(mPivotPosition, mScopePosition);
  mScopePosition = util::Vector3<double>(0.0, 0.0, 0.0);
  mPivotOrientation = angles;
  reexpressTrimPlanes(oldPivot);
}

void Shape::alignScopeToWorldAxes(const util::Matrix<double>& world) {
  util::Vector3<double> angles;
  world.transposed().toEulerAnglesDeg(angles);
  reframeToAxes(angles);
}

void Shape::alignScopeToAxes(int32_t selector, const util::Matrix<double>& world) {
  enum { X, Y, Z, OBJECT_X, OBJECT_Y, OBJECT_Z, OBJECT_XYZ, WORLD_X, WORLD_Y, WORLD_Z, WORLD_XYZ };
  if (selector < X || selector > WORLD_XYZ)
    throw std::runtime_error("unsupported axis!");
  if (selector == WORLD_XYZ) {
    alignScopeToWorldAxes(world);
    return;
  }
  util::Vector3<double> x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0), z(0.0, 0.0, 1.0);
  if (selector != OBJECT_XYZ) {
    const bool inWorld = selector <= Z || selector >= WORLD_X;
    const int k = selector <= Z ? selector : selector >= WORLD_X ? selector - WORLD_X : selector - OBJECT_X;
    util::Matrix<double> frame;
    util::multiplyMatrix4(frame, inWorld ? world : util::Matrix<double>(), getPivotMatrix());
    util::rotateMatrix4XYZ(frame, mScopeRotation);
    util::keepAxisFrame(frame, k, x, y, z);
    if (inWorld) {
      const util::Matrix<double> back = world.transposed();
      back.transformDirection(x, util::Vector3<double>(x));
      back.transformDirection(y, util::Vector3<double>(y));
      back.transformDirection(z, util::Vector3<double>(z));
    }
  }
  util::Vector3<double> angles;
  util::computeOrientedFrame(x, y, z, angles.x, angles.y, angles.z);
  reframeToAxes(angles);
}
