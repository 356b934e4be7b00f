//===- core/processor/Coordinates.cpp - Frames of the current shape -------===//
//
// A shape is placed by its pivot P = T(p)·R(o) in the object frame of the
// derivation and its scope S = T(t)·R(s) in the pivot frame (the size plays
// no part here); the object frame sits in the world by the rotation O of
// the derivation's origin orientation and the origin position c.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/derivation/DerivationContext.h"
#include "core/shapes/Shape.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"

namespace {

enum CoordSystem : int32_t { OBJECT = 0, PIVOT = 1, SCOPE = 2, WORLD = 3 };
enum Mode : int32_t { ABS = 0, REL = 1 };

using Matrix = util::Matrix<double>;
using Vector = util::Vector3<double>;

/// R(angles), the identity when all three are 0 (NaN counts as non-zero).
Matrix rotation(const Vector& angles) {
  Matrix m;
  util::rotateMatrix4XYZ(m, angles);
  return m;
}

Matrix product(const Matrix& a, const Matrix& b) {
  Matrix out;
  return util::multiplyMatrix4(out, a, b);
}

struct Frames {
  Frames(const Shape& shape, const DerivationContext& context)
      : P(shape.getPivotMatrix()), O(context.mPivotTransform),
        c(context.mOriginPosition[0], context.mOriginPosition[1], context.mOriginPosition[2]) {
    util::translateMatrix4(S, shape.mScopePosition);
    util::rotateMatrix4XYZ(S, shape.mScopeRotation);
  }

  /// The matrix of the conversion table's cell (from, to) and how the
  /// origin enters: +1 added after, -1 subtracted before, 0 not at all.
  /// False for an unknown system or the same system.
  bool cell(int32_t from, int32_t to, Matrix& m, int& origin) const {
    origin = 0;
    switch (from * 4 + to) {
    case OBJECT * 4 + PIVOT: m = util::invertMatrix4(P); return true;
    case OBJECT * 4 + SCOPE: m = util::invertMatrix4(product(P, S)); return true;
    case OBJECT * 4 + WORLD: m = O, origin = 1; return true;
    case PIVOT * 4 + OBJECT: m = P; return true;
    case PIVOT * 4 + SCOPE: m = util::invertMatrix4(S); return true;
    case PIVOT * 4 + WORLD: m = product(O, P), origin = 1; return true;
    case SCOPE * 4 + OBJECT: m = product(P, S); return true;
    case SCOPE * 4 + PIVOT: m = S; return true;
    case SCOPE * 4 + WORLD: m = product(product(O, P), S), origin = 1; return true;
    case WORLD * 4 + OBJECT: m = util::invertMatrix4(O), origin = -1; return true;
    case WORLD * 4 + PIVOT: m = util::invertMatrix4(product(O, P)), origin = -1; return true;
    case WORLD * 4 + SCOPE: m = util::invertMatrix4(product(product(O, P), S)), origin = -1; return true;
    default: return false;
    }
  }

  Matrix P, S, O;
  Vector c;
};

bool isSystem(int32_t system) {
  return system >= OBJECT && system <= WORLD;
}

void write(const Vector& v, double out[3]) {
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

Vector eulerOf(const Matrix& m) {
  Vector angles;
  m.toEulerAnglesDeg(angles);
  return angles;
}

} // namespace

namespace {

/// Converts \p in by the table's cell (from, to) of \p shape's frames with
/// \p apply (matrix, origin use, input, output); the same system copies.
template <typename Apply>
void convertIn(const Shape& shape, const DerivationContext& context, int32_t from, int32_t to, const double in[3],
               double out[3], Apply apply) {
  if (!isSystem(from) || !isSystem(to))
    return;
  const Vector v(in[0], in[1], in[2]);
  if (from == to) {
    write(v, out);
    return;
  }
  const Frames frames(shape, context);
  Matrix m;
  int origin;
  frames.cell(from, to, m, origin);
  write(apply(m, origin, frames.c, v), out);
}

} // namespace

void Processor::convertPosition(int32_t from, int32_t to, const double point[3], double out[3]) {
  if (mAccessRecorder)
    mAccessRecorder->recordNonAttribute();
  convertIn(*mShapeStack.top(false), *mDerivationContext, from, to, point, out,
            [](const Matrix& m, int origin, const Vector& c, const Vector& v) {
              Vector result;
              m.transformPoint(result, origin < 0 ? v - c : v);
              return origin > 0 ? result + c : result;
            });
}

void Processor::convertOrientation(int32_t from, int32_t to, const double angles[3], double out[3]) {
  if (mAccessRecorder)
    mAccessRecorder->recordNonAttribute();
  convertIn(*mShapeStack.top(false), *mDerivationContext, from, to, angles, out,
            [](const Matrix& m, int, const Vector&, const Vector& v) { return eulerOf(product(m, rotation(v))); });
}

void Processor::scopeToWorld(const double point[3], double out[3]) {
  convertPosition(SCOPE, WORLD, point, out);
}

void Processor::pivotToWorld(const double point[3], double out[3]) {
  convertPosition(PIVOT, WORLD, point, out);
}

Shape* Processor::shapeToMove(int32_t mode, int32_t system) {
  if (mAccessRecorder)
    mAccessRecorder->recordNonAttribute();
  Shape* shape = mShapeStack.top(false);
  return (mode == ABS || mode == REL) && isSystem(system) ? shape : nullptr;
}

void Processor::translateInSystem(int32_t mode, int32_t system, double x, double y, double z) {
  Shape* changed = shapeToMove(mode, system);
  if (changed == nullptr)
    return;
  Shape& shape = *changed;
  const Vector v(x, y, z);
  Vector d;
  switch (system) {
  case OBJECT: {
    // The pivot position does not enter: the move is a direction.
    const Matrix turn = util::invertMatrix4(product(rotation(shape.mPivotOrientation), rotation(shape.mScopeRotation)));
    turn.transformDirection(d, v);
    break;
  }
  case PIVOT: d = v; break;
  case SCOPE: rotation(shape.mScopeRotation).transformDirection(d, v); break;
  case WORLD: {
    const Frames frames(shape, *mDerivationContext);
    const Matrix toPivot = util::invertMatrix4(product(frames.O, frames.P));
    if (mode == ABS)
      toPivot.transformPoint(d, v - frames.c);
    else
      toPivot.transformDirection(d, v);
    break;
  }
  }
  shape.mScopePosition = mode == ABS ? d : shape.mScopePosition + d;
}

void Processor::rotateInSystem(int32_t mode, int32_t system, double x, double y, double z) {
  Shape* changed = shapeToMove(mode, system);
  if (changed == nullptr)
    return;
  Shape& shape = *changed;
  const Vector v(x, y, z);
  Vector& s = shape.mScopeRotation;
  switch (system) {
  case OBJECT: {
    const Matrix pivot = rotation(shape.mPivotOrientation);
    Matrix m = product(util::invertMatrix4(pivot), rotation(v));
    if (mode == REL)
      m = product(product(m, pivot), rotation(s));
    s = eulerOf(m);
    break;
  }
  case PIVOT: s = mode == ABS ? v : s + v; break;
  case SCOPE: s = eulerOf(product(rotation(s), rotation(v))); break;
  case WORLD: {
    const Matrix world = product(mDerivationContext->mPivotTransform, rotation(shape.mPivotOrientation));
    Matrix m = product(util::invertMatrix4(world), rotation(v));
    if (mode == REL)
      m = product(product(m, world), rotation(s));
    s = eulerOf(m);
    break;
  }
  }
}
