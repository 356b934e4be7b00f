//===- codecs/i3s/I3SCoordSys.cpp - The scene frame of a scene layer ------===//
#include "codecs/i3s/I3SCoordSys.h"

#include "vrd/Callbacks.h"

#include <cmath>
#include <utility>

namespace i3s {

namespace {

// Converts positions, lengths, normals and orientations from the rules' frame to the scene frame,
// with the host's coordinate query as the source of every projected or geographic value. A local
// scene uses projected x and y with a scaled height, a global one uses longitude, latitude and the
// height as it is. The scale from model to projected units is measured once, at the first point
// that needs it, and then shared by later conversions. Orientations are built as quaternions from
// basis vectors and combined by multiplication.
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;
constexpr double PI = 3.14159265358979323846;
constexpr double TINY_LENGTH = 1e-25;

Vector3 subtract(const Vector3& a, const Vector3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// \p v over its length when that exceeds TINY_LENGTH, else \p fallback.
Vector3 normalizedOr(const Vector3& v, const Vector3& fallback) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Keeps a zero or vanishing vector from being divided by its length.
  if (length <= TINY_LENGTH)
    return fallback;
  return {v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

// The three vectors must be orthonormal and right-handed. The branch is chosen so that the square
// root, which is later a divisor, stays well away from zero. The identity basis has trace 3, so h
// is 2 and the result is (0, 0, 0, 1).
Quaternion quaternionFromBasis(const Vector3& a, const Vector3& b, const Vector3& c) {
  const double trace = a[0] + b[1] + c[2];
  if (trace > 0) {
    const double h = std::sqrt(trace + 1.0);
    return {(b[2] - c[1]) / (2 * h), (c[0] - a[2]) / (2 * h), (a[1] - b[0]) / (2 * h), h / 2};
  }
  // The three branches below answer the negated quaternion of the usual
  // formulas: the same rotation.
  if (a[0] > b[1] && a[0] > c[2]) {
    // A half turn about x has the diagonal 1, -1, -1 and trace -1, so it lands here with s = 4 and
    // gives x = -1 and zero for the rest.
    const double s = 2.0 * std::sqrt(1.0 + a[0] - b[1] - c[2]);
    return {-s / 4, -(a[1] + b[0]) / s, -(a[2] + c[0]) / s, (c[1] - b[2]) / s};
  }
  if (b[1] > c[2]) {
    const double s = 2.0 * std::sqrt(1.0 + b[1] - a[0] - c[2]);
    return {-(a[1] + b[0]) / s, -s / 4, -(b[2] + c[1]) / s, (a[2] - c[0]) / s};
  }
  const double s = 2.0 * std::sqrt(1.0 + c[2] - a[0] - b[1]);
  return {-(a[2] + c[0]) / s, -(b[2] + c[1]) / s, -s / 4, (b[0] - a[1]) / s};
}

// The result rotates by a first and then by b; swapping the arguments gives a different rotation
// in general.
Quaternion multiplyQuaternions(const Quaternion& b, const Quaternion& a) {
  const double bx = b[0], by = b[1], bz = b[2], bw = b[3];
  const double ax = a[0], ay = a[1], az = a[2], aw = a[3];
  return {bw * ax + bx * aw + by * az - bz * ay, bw * ay - bx * az + by * aw + bz * ax,
          bw * az + bx * ay - by * ax + bz * aw, bw * aw - bx * ax - by * ay - bz * az};
}

} // namespace i3s

using i3s::Quaternion;
using i3s::Vector3;

I3SCoordSys::I3SCoordSys(vrd::Callbacks& callbacks, bool local, std::wstring wkid, std::wstring authority)
    : mCallbacks(callbacks), mLocal(local), mWkid(std::move(wkid)), mAuthority(std::move(authority)) {}

// The selector travels as an int because the header only forward-declares vrd::Callbacks and so
// cannot name its nested enum.
double I3SCoordSys::query(int selector, double x, double y, double z) const {
  return mCallbacks.srlGetCoord(0, static_cast<vrd::Callbacks::CoordSelector>(selector), x, y, z, nullptr);
}

double I3SCoordSys::unitScaleAt(const Vector3& p) {
  // Zero means not measured yet. The factor is the change in projected x for one model unit along
  // x: about 3.28 when the model is in metres and the projection in feet. Later calls reuse it
  // whatever their point, so the order of calls decides where it is measured.
  if (mUnitScale == 0.0)
    mUnitScale =
        query(vrd::Callbacks::COORD_PROJECTED_X, p[0] + 1.0, p[1], p[2]) - query(vrd::Callbacks::COORD_PROJECTED_X, p);
  return mUnitScale;
}

Vector3 I3SCoordSys::toScenePosition(const Vector3& p) {
  if (mLocal) {
    const double x = query(vrd::Callbacks::COORD_PROJECTED_X, p);
    const double y = query(vrd::Callbacks::COORD_PROJECTED_Y, p);
    // The model's up axis is y and the scene's is z, so p[1] moves to the third place, scaled to
    // match the projected x and y.
    return {x, y, p[1] * unitScaleAt(p)};
  }
  return {query(vrd::Callbacks::COORD_LONGITUDE, p), query(vrd::Callbacks::COORD_LATITUDE, p), p[1]};
}

double I3SCoordSys::toSceneLength(const Vector3& q, double v) {
  return v * unitScaleAt(q);
}

Vector3 I3SCoordSys::toSceneNormal(const Vector3& n, const Vector3& p, const std::array<double, 2>& r) {
  // A quarter turn about x, the same rotation that getOrientation returns for a local scene: up
  // (0, 1, 0) becomes (0, 0, 1).
  if (mLocal)
    return {n[0], -n[2], n[1]};
  // Near-vertical normals, and those whose displaced point does not move
  // horizontally, keep their side: a bottom face must keep facing down.
  const Vector3 vertical = {0.0, 0.0, n[1] >= 0 ? 1.0 : -1.0};
  // For a unit normal this is the squared length of its horizontal part: (0.6, 0.8, 0) gives 0.36.
  // The limit of 0.0001 therefore means a horizontal length below 0.01.
  const double horizontal = 1.0 - n[1] * n[1];
  if (horizontal < 0.0001)
    return vertical;
  // The horizontal direction is found by moving the point along the normal and seeing where it
  // lands. The difference follows the normal only if r is the longitude and latitude of the
  // unmoved point.
  const Vector3 q = {p[0] + n[0], p[1] + n[1], p[2] + n[2]};
  const double longitude = query(vrd::Callbacks::COORD_LONGITUDE, q);
  const double latitude = query(vrd::Callbacks::COORD_LATITUDE, q);
  const double dLatitude = latitude - r[1];
  // Degrees of longitude shrink towards the poles, to half their width at latitude 60, so they are
  // scaled to be comparable with degrees of latitude.
  const double dLongitude = (longitude - r[0]) * std::cos(r[1] * i3s::PI / 180.0);
  const double moved = dLatitude * dLatitude + dLongitude * dLongitude;
  // Written as a negation so that a NaN from the query also takes the vertical normal.
  if (!(moved > 0.0))
    return vertical;
  // Stretches the horizontal part to the length it had in the model, so that together with n[1]
  // the result is a unit vector again.
  const double k = std::sqrt(horizontal / moved);
  return {k * dLongitude, k * dLatitude, n[1]};
}

// A global scene ignores the configured id and authority; the two getters must switch together,
// since the id has meaning only within its authority.
std::wstring I3SCoordSys::getWkid() const {
  return mLocal ? mWkid : L"4326";
}

std::wstring I3SCoordSys::getAuthority() const {
  return mLocal ? mAuthority : L"EPSG";
}

std::string I3SCoordSys::getLinearUnit() {
  if (!mLocal)
    return "meter";
  // Measures one model unit at the origin: a projected change within 0.1 of 1 counts as meter,
  // anything else as feet.
  const double a = query(vrd::Callbacks::COORD_PROJECTED_X, 0.0, 0.0, 0.0);
  const double b = query(vrd::Callbacks::COORD_PROJECTED_X, 1.0, 0.0, 0.0);
  return std::fabs(b - a - 1.0) < 0.1 ? "meter" : "feet";
}

std::string I3SCoordSys::getNormalReferenceFrame() const {
  return mLocal ? "vertex-reference-frame" : "east-north-up";
}

Quaternion I3SCoordSys::getOrientation(const Vector3& p) {
  if (mLocal)
    return {0.70710678118, 0.0, 0.0, 0.70710678118};
  // Two points one unit either side of p show which way the model's x axis runs in the scene. Both
  // have the same height, so the difference is horizontal.
  const Vector3 plus = toScenePosition({p[0] + 1.0, p[1], p[2]});
  const Vector3 minus = toScenePosition({p[0] - 1.0, p[1], p[2]});
  const Vector3 up = {0.0, 0.0, 1.0};
  const Vector3 d = i3s::normalizedOr(i3s::subtract(plus, minus), {0.0, 1.0, 0.0});
  // With d pointing east (1, 0, 0) this is (0, -1, 0), south, which matches the model's z axis and
  // completes a right-handed basis with up in the middle.
  const Vector3 e = i3s::normalizedOr(i3s::cross(d, up), {0.0, 1.0, 0.0});
  const Quaternion model = i3s::quaternionFromBasis(d, up, e);
  const Vector3 at = toScenePosition(p);
  const double lambda = at[0] * i3s::DEGREES_TO_RADIANS;
  const double phi = at[1] * i3s::DEGREES_TO_RADIANS;
  // The outward, east and north directions at the point in an earth-centred frame. At longitude
  // and latitude 0 they are the x, y and z axes.
  const Vector3 u = {std::cos(lambda) * std::cos(phi), std::sin(lambda) * std::cos(phi), std::sin(phi)};
  const Vector3 east = {-std::sin(lambda), std::cos(lambda), 0.0};
  const Vector3 north = i3s::cross(u, east);
  // The model rotation is applied first, into the local east, north and up axes, and those are
  // then turned into the earth-centred frame.
  return i3s::multiplyQuaternions(i3s::quaternionFromBasis(east, north, u), model);
}
