//===- util/polygon/Polygon2d.cpp - Planar rings and their primitives ------===//
#include "util/polygon/Polygon2d.h"

#include "util/polygon/PolygonTolerances.h"

#include <cmath>

namespace util {

namespace {

std::unique_ptr<MeshFace> copyFace(const std::unique_ptr<MeshFace>& face) {
  return face ? std::make_unique<MeshFace>(*face) : nullptr;
}

} // namespace

Polygon2d::Polygon2d(std::vector<Vector2<double>> points, const MeshFace& sourceFace)
    : mPoints(std::move(points)), mSourceFace(std::make_unique<MeshFace>(sourceFace)) {}

Polygon2d::Polygon2d(const Polygon2d& other) : mPoints(other.mPoints), mSourceFace(copyFace(other.mSourceFace)) {}

Polygon2d::Polygon2d(Polygon2d&& other) noexcept = default;

Polygon2d::~Polygon2d() = default;

Polygon2d& Polygon2d::operator=(Polygon2d&& other) noexcept = default;

Polygon2d& Polygon2d::assign(const Polygon2d& other) {
  if (this == &other)
    return *this;
  // Copy first: a throwing copy leaves this polygon as it was.
  std::unique_ptr<MeshFace> face = copyFace(other.mSourceFace);
  mPoints = other.mPoints;
  mSourceFace = std::move(face);
  return *this;
}

double Polygon2d::signedArea() const {
  const size_t n = mPoints.size();
  if (n < 3)
    return 0.0;
  double sum = 0.0;
  const Vector2<double>* previous = &mPoints[n - 1];
  for (const Vector2<double>& point : mPoints) {
    sum += previous->x * point.y - point.x * previous->y;
    previous = &point;
  }
  return sum;
}

bool pointInPolygon2d(const Vector2<double>& point, const Polygon2d& ring) {
  const std::vector<Vector2<double>>& points = ring.mPoints;
  const size_t n = points.size();
  bool inside = false;
  for (size_t i = 0; i < n; ++i) {
    const Vector2<double>& a = points[i];
    const Vector2<double>& b = points[(i + n - 1) % n];
    const bool straddles = (a.y < point.y && point.y <= b.y) || (b.y < point.y && point.y <= a.y);
    if (straddles && point.x > a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x))
      inside = !inside;
  }
  return inside;
}

bool normalizeSafe2d(Vector2<double>& vector, double& length) {
  length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
  if (length > kPolygonZeroLength) {
    vector.x /= length;
    vector.y /= length;
    return true;
  }
  vector = {0.0, 1.0};
  return false;
}

} // namespace util
