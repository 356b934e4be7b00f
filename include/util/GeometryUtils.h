//===- util/GeometryUtils.h - Matrix, vector and frame routines -----------===//
//
// The arithmetic that scopes, pivots, frames and the mesh kernel build on.
// Conventions every caller relies on: matrices are column-major (util/Matrix.h);
// composition multiplies on the right, so a newly composed transform acts on
// points first; rotation angles are degrees and compose as Rz·Ry·Rx; a
// direction of length 1e-25 or less becomes (0, 1, 0). Nothing here
// allocates, locks or throws.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_GEOMETRYUTILS_H
#define UTIL_GEOMETRYUTILS_H

#include "util/Matrix.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace util {

class MeshFace;

/// Degrees to radians and back, as every caller converts.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

/// An axis-aligned box: min x, min y, min z, max x, max y, max z. The empty
/// box has every min at +DBL_MAX and every max at -DBL_MAX.
using BoundingBox = std::array<double, 6>;

/// out = A·B (B acts on points first, then A); answers out.
/// \pre out is a third matrix, neither A nor B.
inline Matrix<double>& multiplyMatrix4(Matrix<double>& out, const Matrix<double>& A, const Matrix<double>& B) {
  const double* a = A.data();
  const double* b = B.data();
  double* o = out.data();
  for (int j = 0; j < 4; ++j) {
    const double b0 = b[4 * j], b1 = b[4 * j + 1], b2 = b[4 * j + 2], b3 = b[4 * j + 3];
    o[4 * j + 0] = a[0] * b0 + a[4] * b1 + a[8] * b2 + a[12] * b3;
    o[4 * j + 1] = a[1] * b0 + a[5] * b1 + a[9] * b2 + a[13] * b3;
    o[4 * j + 2] = a[2] * b0 + a[6] * b1 + a[10] * b2 + a[14] * b3;
    o[4 * j + 3] = a[3] * b0 + a[7] * b1 + a[11] * b2 + a[15] * b3;
  }
  return out;
}

/// A = A·B through a temporary; B may be A.
inline Matrix<double>& multiplyMatrix4InPlace(Matrix<double>& A, const Matrix<double>& B) {
  Matrix<double> product;
  multiplyMatrix4(product, A, B);
  A = product;
  return A;
}

/// M = M·T(x, y, z): only column 3 changes (all four rows, so the last row is
/// carried along).
inline Matrix<double>& translateMatrix4XYZ(Matrix<double>& M, double x, double y, double z) {
  for (int i = 0; i < 4; ++i)
    M[12 + i] += M[i] * x + M[4 + i] * y + M[8 + i] * z;
  return M;
}

/// M = M·T(p).
inline Matrix<double>& translateMatrix4(Matrix<double>& M, const Vector3<double>& p) {
  return translateMatrix4XYZ(M, p.x, p.y, p.z);
}

/// ((b - a) x (c - a))·n from the coordinate differences, unnormalised: the
/// signed double area of the triangle a, b, c along n.
inline double tripleProduct(const Vector3<double>& a, const Vector3<double>& b, const Vector3<double>& c,
                            const Vector3<double>& n) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  return (uy * vz - uz * vy) * n.x + (uz * vx - ux * vz) * n.y + (ux * vy - uy * vx) * n.z;
}

/// Sine of an angle in degrees, exactly 0 at -180, 0 and 180, exactly 1 at
/// -270 and 90, exactly -1 at -90 and 270 (exact comparisons, no reduction
/// modulo 360: 360 goes through std::sin).
VRD_API double sinDeg(double degrees);

/// Cosine of an angle in degrees, exactly 0 at -270, -90, 90 and 270, exactly
/// 1 at 0 and exactly -1 at -180 and 180.
VRD_API double cosDeg(double degrees);

/// sinDeg and cosDeg of one angle, the same bits, with one call into the
/// math library where neither is exact.
VRD_API void sinCosDeg(double degrees, double& sine, double& cosine);

/// out = Rz(rz)·Ry(ry)·Rx(rx) (degrees, right-handed, about the fixed world
/// axes: x first, then y, then z), translation 0, last row (0, 0, 0, 1).
VRD_API Matrix<double>& rotationMatrixXYZ(Matrix<double>& out, double rx, double ry, double rz);

/// M = M·rotationMatrixXYZ(angles); M is left bit for bit untouched when all
/// three angles equal 0 (-0.0 included).
VRD_API Matrix<double>& rotateMatrix4XYZ(Matrix<double>& M, const Vector3<double>& anglesDegrees);

/// out = the cofactor matrix of M (det(M)·(M⁻¹)ᵀ, no division, no singular
/// test), column-major like M; normals transform with its upper 3x3 block.
/// \pre out is not M.
VRD_API Matrix<double>& cofactorMatrix4(const Matrix<double>& M, Matrix<double>& out);

/// The angle between unit vectors in radians, 0 to pi, accurate near 0 and
/// near pi (half-chord form). Longer vectors can give NaN.
VRD_API double angleBetweenUnitVectors(const Vector3<double>& a, const Vector3<double>& b);

/// out = the axis-aligned box of the points; a coordinate that is NaN never
/// replaces a bound, and no points give the empty box. Answers out.
VRD_API BoundingBox& computeBoundingBox(BoundingBox& out, const std::vector<Vector3<double>>& points);

/// The centre of octant o (bit 0: +x, bit 1: +y, bit 2: +z, else the minus
/// side) of a cube with centre \p c: c moved by \p offset along each axis.
inline Vector3<double> offsetByOctant(const Vector3<double>& c, double offset, uint32_t o) {
  return Vector3<double>((o & 1u) ? c.x + offset : c.x - offset, (o & 2u) ? c.y + offset : c.y - offset,
                         (o & 4u) ? c.z + offset : c.z - offset);
}

/// Writes "(x, y, z)" with the stream's own number formatting and locale.
VRD_API std::ostream& writeVector3(std::ostream& os, const Vector3<double>& v);

/// Closest points of line 1 (through p0 and p1) and line 2 (through q with
/// direction d). Line 1's direction is normalised (degenerate: (0, 1, 0)); d
/// is not. Lines with |e x d|² < 1e-8 are parallel: false, nothing written.
/// kind 1: the point on line 1 and its distance parameter s; kind 2: the
/// point on line 2 and its parameter t in units of d; any other kind: the
/// point on line 1 and s, but only when the two closest points lie within
/// squared distance 1e-6 of each other (else false, nothing written).
VRD_API bool intersectLines(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& q,
                            const Vector3<double>& d, int kind, Vector3<double>& outPoint, double& outParameter);

/// A rotation whose rows are the unit axes of a right-handed frame built from
/// the unit normal n and a world axis: mode 0 puts n on z (x from world x, or
/// world y when that projects shorter than 8e-4); mode 1 puts n on x (y from
/// world y, else world x); mode 2 puts n on x (z from world z, else world y).
/// Any other mode gives a zero 3x3 block. Answers out.
VRD_API Matrix<double>& makeFrameFromNormal(Matrix<double>& out, const Vector3<double>& n, int mode);

/// The unit vector in the face plane perpendicular to edge i (corner i to
/// corner i + 1) that points into the face (face normal x edge direction).
/// \pre the face has at least one corner and i is below its corner count.
VRD_API Vector3<double>& computeInwardEdgeNormal(Vector3<double>& out, const std::vector<Vector3<double>>& coords,
                                                 const MeshFace& face, uint32_t i);

/// The line through \p origin along \p direction (both ways) against the
/// triangle v0, v1, v2: u is the weight of v1 and v that of v2, t the line
/// parameter of the hit (either sign). False when |det| < 1e-5, u lies
/// outside [0, 1], v < 0 or u + v > 1; u and v are written before they are
/// checked, t only on a hit.
VRD_API bool intersectLineTriangle(const Vector3<double>& origin, const Vector3<double>& direction,
                                   const Vector3<double>& v0, const Vector3<double>& v1, const Vector3<double>& v2,
                                   double& u, double& v, double& t);

/// True when the boundary turns at corner i against the face normal.
/// \pre the face has at least one corner and i is below its corner count.
VRD_API bool isReflexCorner(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t i);

} // namespace util

#endif // UTIL_GEOMETRYUTILS_H
