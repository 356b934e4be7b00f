//===- core/shapeops/ScopeTransforms.cpp - Moving, sizing, turning, mirroring ===//
//
// t, s and r change only the scope record: the geometry is stored relative
// to the scope and stretched to its size when read, so it follows.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOps.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/GeometryUtils.h"

#include <cmath>

namespace ShapeOps {

namespace {

/// A piece length not above this divides nothing: FLT keeps the size.
constexpr double kSmallestPiece = 1e-25;

// Hands out a reference, so the operations edit the stacked shape itself. The pointer is
// dereferenced directly, so there must be a top shape.
Shape& currentShape(Processor& processor) {
  return *processor.mShapeStack.top(true);
}

} // namespace

double scaleValue(int32_t kind, double value, double size) {
  switch (kind) {
  case ABS: return value;
  case REL: return value * size;
  case FLT: {
    // Keeps the division below away from zero; the size returns with its sign, unlike the other
    // FLT results.
    if (std::fabs(value) <= kSmallestPiece)
      return size;
    // Size 10 with value 4 gives 2.5, rounded to 2 pieces of length 5; size 1 with value 3 rounds
    // to 0 pieces and yields 1.
    const double pieces = std::rint(std::fabs(size) / std::fabs(value));
    return pieces >= 1.0 ? std::fabs(size) / pieces : std::fabs(size);
  }
  // RATIO lands here too, so s with it sets that axis to zero and t does not move along it.
  default: return 0.0;
  }
}

void t(Processor& processor, int32_t kx, double x, int32_t ky, double y, int32_t kz, double z) {
  Shape& shape = currentShape(processor);
  const util::Vector3<double>& size = shape.mScopeSize;
  shape.translateScopeLocal(
      util::Vector3<double>(scaleValue(kx, x, size.x), scaleValue(ky, y, size.y), scaleValue(kz, z, size.z)));
}

void s(Processor& processor, int32_t kx, double x, int32_t ky, double y, int32_t kz, double z) {
  Shape& shape = currentShape(processor);
  const util::Vector3<double> size = shape.mScopeSize;
  shape.mScopeSize =
      util::Vector3<double>(scaleValue(kx, x, size.x), scaleValue(ky, y, size.y), scaleValue(kz, z, size.z));
}

void r(Processor& processor, double dx, double dy, double dz) {
  // Sums per axis without wrapping: 350 plus 20 is stored as 370.
  currentShape(processor).mScopeRotation += util::Vector3<double>(dx, dy, dz);
}

void r(Processor& processor, int32_t center, double dx, double dy, double dz) {
  if (center == SCOPE_ORIGIN) {
    r(processor, dx, dy, dz);
    return;
  }
  Shape& shape = currentShape(processor);
  util::Vector3<double> middle;
  // The centre must be read before position and rotation change. For size (2,2,2) at the origin,
  // unrotated, it is (1,1,1); a half turn about y then moves the position to (2,0,2).
  shape.getScopeMatrixScaled().transformPoint(middle, util::Vector3<double>(0.5, 0.5, 0.5));
  util::Matrix<double> turn;
  util::rotationMatrixXYZ(turn, dx, dy, dz);
  util::Vector3<double> arm;
  turn.transformDirection(arm, shape.mScopePosition - middle);
  shape.mScopePosition = middle + arm;
  shape.mScopeRotation += util::Vector3<double>(dx, dy, dz);
}

void rotateScope(Processor& processor, double dx, double dy, double dz) {
  currentShape(processor).rotateScope(dx, dy, dz);
}

void mirror(Processor& processor, bool x, bool y, bool z) {
  Shape& shape = currentShape(processor);
  GeometryAssetProxy::mirrorVertices(shape.mGeometry, x, y, z);
  // Each flipped axis inverts the winding, so two flips cancel out and only one or three need the
  // reversal.
  if ((int(x) + int(y) + int(z)) % 2 == 1)
    GeometryAssetProxy::reverseFaces(shape.mGeometry);
}

void mirrorScope(Processor& processor, bool x, bool y, bool z) {
  currentShape(processor).mirrorScope(x, y, z);
}

} // namespace ShapeOps
