//===- core/toolbox/PolygonOps.cpp - The exported polygon toolbox ---------===//
#include "CoreToolbox/PolygonOps.h"

#include "util/polygon/Polygon2d.h"
#include "util/skeleton/RingSkeletons.h"

#include <cmath>
#include <limits>
#include <memory>

namespace CoreToolbox {
namespace PolygonOps {

namespace {

// Offsets, skeletonizes or convexifies one polygon given as a plain float array and answers in a
// heap vector that the caller owns and gives back through deleteVector. The offset and the
// skeleton read x, y, z triples, work on x and z in double and put the mean input y on every point
// they return; convexify reads and writes x, y pairs. With fewer than three points the first two
// answer an empty vector, convexify a null pointer.
constexpr double kNoCutLimit = 3.4028234663852886e38;
// Written as one float after each face, the last included, so the skeleton's output has no fixed
// stride: a face of 4 corners takes 12 floats plus this one, 13 in all.
constexpr float kFaceSeparator = std::numeric_limits<float>::infinity();

/// (1 / count) × the float sum of the y values, all in float.
float meanHeight(const float* points, uint64_t count) {
  float sum = 0.0f;
  for (uint64_t i = 0; i < count; ++i)
    sum += points[3 * i + 1];
  // A count of 0 would divide by zero; both callers return before this for fewer than 3 points.
  return (1.0f / static_cast<float>(count)) * sum;
}

// Signed: (0,0), (2,0), (2,1) gives (2 * 1 - 0 * 2) / 2 = 1, and the reverse order gives -1. A
// ring of fewer than 3 corners gives 0.
double fanArea(const cgal::Ring& ring) {
  double area = 0.0;
  for (size_t i = 2; i < ring.size(); ++i) {
    const util::Vector2<double> a = ring[i - 1] - ring[0];
    const util::Vector2<double> b = ring[i] - ring[0];
    area += (a.x * b.y - a.y * b.x) / 2.0;
  }
  return area;
}

} // namespace

const std::vector<float>* computeOffset(float distance, const float* points, uint64_t count) {
  auto result = std::make_unique<std::vector<float>>();
  // Tested before the multiplication below, so that 3 * count cannot wrap around to a small
  // reservation.
  if (count > result->max_size() / 3)
    throw std::length_error("vector::reserve");
  result->reserve(3 * count);
  if (count < 3)
    return result.release();
  cgal::Ring ring;
  ring.reserve(count);
  for (uint64_t i = 0; i < count; ++i)
    ring.emplace_back(points[3 * i], points[3 * i + 2]);
  const float y = meanHeight(points, count);
  const std::vector<cgal::Ring> offsets = cgal::computeInteriorOffsetRings(ring, static_cast<double>(distance));
  const cgal::Ring* chosen = nullptr;
  double largest = -1.7976931348623157e308;
  for (const cgal::Ring& candidate : offsets) {
    const double area = fanArea(candidate);
    // An offset can fall apart into several rings and only one is returned; on equal areas the
    // earlier ring stays.
    if (chosen == nullptr || area > largest) {
      chosen = &candidate;
      largest = area;
    }
  }
  if (chosen != nullptr) {
    for (const util::Vector2<double>& p : *chosen) {
      result->push_back(static_cast<float>(p.x));
      result->push_back(y);
      result->push_back(static_cast<float>(p.y));
    }
  }
  return result.release();
}

const std::vector<float>* computeSkeleton(const float* points, uint64_t count) {
  auto result = std::make_unique<std::vector<float>>();
  if (count < 3)
    return result.release();
  cgal::Ring ring;
  ring.reserve(count);
  // Takes the corners last to first, opposite to computeOffset. The test precedes the decrement,
  // so the unsigned index stops after 0 without wrapping.
  for (uint64_t i = count; i-- > 0;)
    ring.emplace_back(points[3 * i], points[3 * i + 2]);
  const float y = meanHeight(points, count);
  const std::optional<std::vector<cgal::Ring>> faces = cgal::computeInteriorSkeletonFaces(ring);
  if (!faces)
    return result.release();
  for (const cgal::Ring& face : *faces) {
    for (const util::Vector2<double>& p : face) {
      result->push_back(static_cast<float>(p.x));
      result->push_back(y);
      result->push_back(static_cast<float>(p.y));
    }
    result->push_back(kFaceSeparator);
  }
  return result.release();
}

const std::vector<float>* convexify(float* points, uint64_t count) {
  if (count < 3)
    return nullptr;
  std::vector<util::Vector2<double>> ring;
  ring.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const double x = points[2 * i];
    const double y = points[2 * i + 1];
    // The splitter's cut search has no answer for a non-finite corner.
    if (!std::isfinite(x) || !std::isfinite(y))
      return nullptr;
    ring.emplace_back(x, y);
  }
  util::Polygon2d polygon(std::move(ring));
  // Negating y turns a ring of negative area into one of positive area while the corner order
  // stays; the output loop negates y again to return to the caller's coordinates.
  const bool mirrored = polygon.signedArea() < 0.0;
  if (mirrored)
    for (util::Vector2<double>& p : polygon.mPoints)
      p.y = -p.y;
  std::vector<std::shared_ptr<util::Polygon2d>> parts;
  if (!polygon.splitToConvexPolygons(parts, kNoCutLimit) || parts.empty())
    return nullptr;
  const util::Polygon2d* largest = nullptr;
  double largestArea = 0.0;
  for (const std::shared_ptr<util::Polygon2d>& part : parts) {
    const double area = std::fabs(part->signedArea());
    if (largest == nullptr || area > largestArea) {
      largest = part.get();
      largestArea = area;
    }
  }
  auto result = std::make_unique<std::vector<float>>();
  result->reserve(2 * largest->mPoints.size());
  for (const util::Vector2<double>& p : largest->mPoints) {
    result->push_back(static_cast<float>(p.x));
    result->push_back(static_cast<float>(mirrored ? -p.y : p.y));
  }
  return result.release();
}

void deleteVector(const std::vector<float>* result) {
  delete result;
}

} // namespace PolygonOps
} // namespace CoreToolbox
