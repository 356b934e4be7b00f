//===- util/math/GeometryUtils.cpp - Matrix, vector and frame routines ----===//
#include "util/GeometryUtils.h"

#include "util/math/FrameRows.h"
#include "util/math/MathTolerances.h"

#include <cfloat>
#include <cmath>
#include <ostream>

namespace util {

double sinDeg(double degrees) {
  // Exact values at right angles keep axis-aligned rotations free of residue.
  if (degrees == -180.0 || degrees == 0.0 || degrees == 180.0)
    return 0.0;
  if (degrees == -270.0 || degrees == 90.0)
    return 1.0;
  if (degrees == -90.0 || degrees == 270.0)
    return -1.0;
  return std::sin(degrees * kDegreesToRadians);
}

double cosDeg(double degrees) {
  if (degrees == -270.0 || degrees == -90.0 || degrees == 90.0 || degrees == 270.0)
    return 0.0;
  if (degrees == 0.0)
    return 1.0;
  if (degrees == -180.0 || degrees == 180.0)
    return -1.0;
  return std::cos(degrees * kDegreesToRadians);
}

void sinCosDeg(double degrees, double& sine, double& cosine) {
  // Most rotations turn about one or two axes: the others are 0 (or -0.0).
  if (degrees == 0.0) {
    sine = 0.0;
    cosine = 1.0;
    return;
  }
  // The angles either function answers exactly.
  if (degrees == 90.0 || degrees == 180.0 || degrees == 270.0 || degrees == -90.0 ||
      degrees == -180.0 || degrees == -270.0) {
    sine = sinDeg(degrees);
    cosine = cosDeg(degrees);
    return;
  }
  // sincos answers the bits of sin and cos with one switch of the rounding
  // mode and one argument reduction instead of two.
  ::sincos(degrees * kDegreesToRadians, &sine, &cosine);
}

Matrix<double>& rotationMatrixXYZ(Matrix<double>& out, double rx, double ry, double rz) {
  double sx, cx, sy, cy, sz, cz;
  sinCosDeg(rx, sx, cx);
  sinCosDeg(ry, sy, cy);
  sinCosDeg(rz, sz, cz);
  out.setIdentity();
  out.at(0, 0) = cz * cy;
  out.at(0, 1) = cz * sy * sx - sz * cx;
  out.at(0, 2) = cz * sy * cx + sz * sx;
  out.at(1, 0) = sz * cy;
  out.at(1, 1) = sz * sy * sx + cz * cx;
  out.at(1, 2) = sz * sy * cx - cz * sx;
  out.at(2, 0) = -sy;
  out.at(2, 1) = cy * sx;
  out.at(2, 2) = cy * cx;
  return out;
}

Matrix<double>& rotateMatrix4XYZ(Matrix<double>& M, const Vector3<double>& anglesDegrees) {
  if (anglesDegrees.x == 0.0 && anglesDegrees.y == 0.0 && anglesDegrees.z == 0.0)
    return M;
  Matrix<double> rotation;
  rotationMatrixXYZ(rotation, anglesDegrees.x, anglesDegrees.y, anglesDegrees.z);
  return multiplyMatrix4InPlace(M, rotation);
}

static double minorDeterminant(const Matrix<double>& M, int row, int column) {
  double m[3][3];
  for (int i = 0, r = 0; i < 4; ++i) {
    if (i == row)
      continue;
    for (int j = 0, c = 0; j < 4; ++j) {
      if (j == column)
        continue;
      m[r][c++] = M.at(i, j);
    }
    ++r;
  }
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Matrix<double>& cofactorMatrix4(const Matrix<double>& M, Matrix<double>& out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double minor = minorDeterminant(M, i, j);
      out.at(i, j) = ((i + j) % 2 == 0) ? minor : -minor;
    }
  return out;
}

double angleBetweenUnitVectors(const Vector3<double>& a, const Vector3<double>& b) {
  // acos of the dot product loses half the digits near 0 and pi; the chord
  // between the vectors does not.
  constexpr double kPi = 3.141592653589793;
  if (a.dot(b) < 0.0)
    return kPi - 2.0 * std::asin((a + b).length() / 2.0);
  return 2.0 * std::asin((a - b).length() / 2.0);
}

BoundingBox& computeBoundingBox(BoundingBox& out, const std::vector<Vector3<double>>& points) {
  out = {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const Vector3<double>& p : points)
    for (size_t k = 0; k < 3; ++k) {
      // Strict comparisons: a NaN coordinate never becomes a bound.
      if (p[k] < out[k])
        out[k] = p[k];
      if (p[k] > out[k + 3])
        out[k + 3] = p[k];
    }
  return out;
}

std::ostream& writeVector3(std::ostream& os, const Vector3<double>& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

static double determinantOfRows(const Vector3<double>& a, const Vector3<double>& b, const Vector3<double>& c) {
  return a.dot(b.cross(c));
}

bool intersectLines(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& q,
                    const Vector3<double>& d, int kind, Vector3<double>& outPoint, double& outParameter) {
  Vector3<double> e = p1 - p0;
  e.normalize();
  const Vector3<double> n = e.cross(d);
  const double nn = n.lengthSquared();
  if (nn < kParallelCrossSquared)
    return false;
  const Vector3<double> w = q - p0;
  const double s = determinantOfRows(w, d, n) / nn;
  const double t = determinantOfRows(w, e, n) / nn;
  if (kind == 1) {
    outParameter = s;
    outPoint = p0 + e * s;
    return true;
  }
  if (kind == 2) {
    outParameter = t;
    outPoint = q + d * t;
    return true;
  }
  const Vector3<double> a = p0 + e * s;
  const Vector3<double> b = q + d * t;
  if ((a - b).lengthSquared() > kLinesMeetDistanceSquared)
    return false;
  outPoint = a;
  outParameter = s;
  return true;
}

static Vector3<double> projectIntoPlane(const Vector3<double>& n, const Vector3<double>& axis) {
  return axis - n * n.dot(axis);
}

// Projects the preferred world axis into the plane of n, falling back to the
// second axis when the first is (nearly) parallel to n. The fallback is taken
// without a second length test.
static Vector3<double> referenceAxis(const Vector3<double>& n, const Vector3<double>& preferred,
                                     const Vector3<double>& fallback) {
  Vector3<double> r = projectIntoPlane(n, preferred);
  if (r.length() < kReferenceAxisMinLength)
    r = projectIntoPlane(n, fallback);
  const double length = r.length();
  return Vector3<double>(r.x / length, r.y / length, r.z / length);
}

Matrix<double>& makeFrameFromNormal(Matrix<double>& out, const Vector3<double>& n, int mode) {
  const Vector3<double> worldX(1, 0, 0), worldY(0, 1, 0), worldZ(0, 0, 1);
  switch (mode) {
  case 0: {
    const Vector3<double> x = referenceAxis(n, worldX, worldY);
    setFrameRows(out, x, n.cross(x), n);
    break;
  }
  case 1: {
    const Vector3<double> y = referenceAxis(n, worldY, worldX);
    setFrameRows(out, n, y, n.cross(y));
    break;
  }
  case 2: {
    const Vector3<double> z = referenceAxis(n, worldZ, worldY);
    setFrameRows(out, n, z.cross(n), z);
    break;
  }
  default: setFrameRows(out, Vector3<double>(), Vector3<double>(), Vector3<double>()); break;
  }
  return out;
}

} // namespace util
