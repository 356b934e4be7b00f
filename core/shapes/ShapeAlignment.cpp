//===- core/shapes/ShapeAlignment.cpp - Scopes fitted to geometry ---------===//
#include "core/shapes/Shape.h"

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
