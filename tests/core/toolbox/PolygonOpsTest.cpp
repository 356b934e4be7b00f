//===- tests/core/toolbox/PolygonOpsTest.cpp - The exported polygon toolbox ===//
#include "CoreToolbox/PolygonOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Floats = std::vector<float>;
namespace ops = CoreToolbox::PolygonOps;

struct ResultDeleter {
  void operator()(const Floats* v) const { ops::deleteVector(v); }
};
using Result = std::unique_ptr<const Floats, ResultDeleter>;

Result offset(float distance, const Floats& points) {
  return Result(ops::computeOffset(distance, points.data(), points.size() / 3));
}
Result skeleton(const Floats& points) {
  return Result(ops::computeSkeleton(points.data(), points.size() / 3));
}
Result convexify(Floats points) {
  return Result(ops::convexify(points.data(), points.size() / 2));
}

/// (x, y, z) triples of 2D points (x, z) at height y.
Floats atHeight(const std::vector<std::pair<float, float>>& xz, float y) {
  Floats out;
  for (const auto& p : xz)
    out.insert(out.end(), {p.first, y, p.second});
  return out;
}

/// The same closed sequence of (x, y) pairs, from any start.
bool sameCycle(const Floats& a, const Floats& b) {
  if (a.size() != b.size() || a.size() % 2 != 0)
    return false;
  const size_t n = a.size() / 2;
  for (size_t start = 0; start < n; ++start) {
    bool all = true;
    for (size_t i = 0; i < n && all; ++i)
      all = a[2 * ((start + i) % n)] == b[2 * i] && a[2 * ((start + i) % n) + 1] == b[2 * i + 1];
    if (all)
      return true;
  }
  return false;
}

const std::vector<std::pair<float, float>> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

// Test the inward offset of a square in (x, z) at height 5.
TEST(PolygonOps, OffsetOfSquare) {
  const Result out = offset(1.0f, atHeight(kSquare, 5.0f));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE((*out)[3 * i] == 1.0f || (*out)[3 * i] == 9.0f) << i;
    EXPECT_EQ((*out)[3 * i + 1], 5.0f) << i;
    EXPECT_TRUE((*out)[3 * i + 2] == 1.0f || (*out)[3 * i + 2] == 9.0f) << i;
  }
}

// Test that the height is the float mean of the y values.
TEST(PolygonOps, OffsetHeightIsTheFloatMean) {
  const float y = 0.1f;
  const float floatMean = (1.0f / 3.0f) * (y + y + y);
  const Result out = offset(1.0f, atHeight({{0, 0}, {10, 0}, {0, 10}}, y));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->size(), 9u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ((*out)[3 * i + 1], floatMean);
}

// Test that of several offset polygons the largest is taken: a dumbbell
// whose corridor vanishes at the distance.
TEST(PolygonOps, OffsetTakesTheLargestPolygon) {
  // CGAL keeps a point where the corridor closed, on the square's side.
  auto within = [](const Floats& out, float lo, float hi, float zlo, float zhi) {
    bool inside = out.size() >= 12;
    for (size_t i = 0; i + 2 < out.size(); i += 3)
      inside = inside && out[i] >= lo && out[i] <= hi && out[i + 2] >= zlo && out[i + 2] <= zhi;
    return inside;
  };
  const Result out = offset(
      1.5f,
      atHeight(
          {{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 2}, {20, 2}, {20, 8}, {14, 8}, {14, 6}, {10, 6}, {10, 10}, {0, 10}},
          0.0f));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(within(*out, 1.5f, 8.5f, 1.5f, 8.5f));
  // Mirrored, the larger part comes second in the ring.
  const Result mirrored = offset(
      1.5f,
      atHeight({{0, 2}, {6, 2}, {6, 4}, {10, 4}, {10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 6}, {6, 6}, {6, 8}, {0, 8}},
               0.0f));
  ASSERT_NE(mirrored, nullptr);
  EXPECT_TRUE(within(*mirrored, 11.5f, 18.5f, 1.5f, 8.5f));
}

// Test the rings the offset and the skeleton answer an empty vector for:
// crossing, too short, non-finite (also one that is finite only in double),
// and a distance that is not positive.
TEST(PolygonOps, RefusedRingsGiveEmptyVectors) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<std::pair<float, float>>> refused = {
      {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
      {{0, 0}, {10, 0}},
      {},
      {{0, 0}, {inf, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {10, 0}, {10, -inf}, {0, 10}},
      {{0, 0}, {10, 0}, {10, 10}, {nan, 10}},
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    const Result o = offset(1.0f, atHeight(refused[i], 0.0f));
    ASSERT_NE(o, nullptr) << i;
    EXPECT_TRUE(o->empty()) << i;
    std::vector<std::pair<float, float>> clockwise(refused[i].rbegin(), refused[i].rend());
    const Result s = skeleton(atHeight(clockwise, 0.0f));
    ASSERT_NE(s, nullptr) << i;
    EXPECT_TRUE(s->empty()) << i;
  }
  for (const float distance : {0.0f, -1.0f, inf, nan}) {
    const Result o = offset(distance, atHeight(kSquare, 0.0f));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->empty()) << distance;
  }
}

// Test the skeleton faces of a 4 x 2 rectangle given clockwise: two faces
// of 4 points and two of 3, each closed by +inf (bit pattern 0x7F800000),
// each from its contour edge's source corner backwards around the face.
TEST(PolygonOps, SkeletonOfRectangle) {
  const Result out = skeleton(atHeight({{0, 0}, {0, 2}, {4, 2}, {4, 0}}, 3.0f));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->size(), 46u);
  std::vector<size_t> sizes;
  std::vector<float> face;
  auto isCorner = [](float x, float z) { return (x == 0.0f || x == 4.0f) && (z == 0.0f || z == 2.0f); };
  for (float value : *out) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits != 0x7F800000u) {
      face.push_back(value);
      continue;
    }
    ASSERT_EQ(face.size() % 3, 0u);
    const size_t n = face.size() / 3;
    sizes.push_back(n);
    for (size_t i = 0; i < n; ++i)
      EXPECT_EQ(face[3 * i + 1], 3.0f);
    // Backwards: the source corner, then the skeleton nodes, then the
    // contour edge's target corner.
    EXPECT_TRUE(isCorner(face[0], face[2]));
    EXPECT_TRUE(isCorner(face[3 * n - 3], face[3 * n - 1]));
    for (size_t i = 1; i + 1 < n; ++i)
      EXPECT_EQ(face[3 * i + 2], 1.0f);
    // CGAL gets the ring reversed: a contour edge runs from an input corner
    // to the one before it.
    const std::vector<std::pair<float, float>> input = {{0, 0}, {0, 2}, {4, 2}, {4, 0}};
    const auto at = std::find(input.begin(), input.end(), std::make_pair(face[0], face[2]));
    ASSERT_NE(at, input.end());
    const auto& next = input[(at - input.begin() + 3) % 4];
    EXPECT_EQ(std::make_pair(face[3 * n - 3], face[3 * n - 1]), next);
    face.clear();
  }
  EXPECT_TRUE(face.empty());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 4, 4}));
  // Counter-clockwise in (x, z), the reversed ring is clockwise for CGAL.
  const Result ccw = skeleton(atHeight({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, 3.0f));
  ASSERT_NE(ccw, nullptr);
  EXPECT_TRUE(ccw->empty());
}

// Test convexify on L shapes of both orientations: the largest convex part
// in the input's coordinates.
TEST(PolygonOps, ConvexifyAnswersTheLargestPart) {
  const struct {
    const char* name;
    Floats ring;
    Floats part;
  } cases[] = {
      {"L", {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2}, {0, 0, 2, 0, 2, 1, 0, 1}},
      {"uneven L", {0, 0, 4, 0, 4, 0.5f, 1, 0.5f, 1, 3, 0, 3}, {0, 0, 1, 0, 1, 3, 0, 3}},
      {"uneven L clockwise", {0, 0, 0, -3, 1, -3, 1, -0.5f, 4, -0.5f, 4, 0}, {0, 0, 0, -3, 1, -3, 1, 0}},
      // The cut from (1, 1) ends exactly on the corner (0, 1).
      {"cut onto a corner", {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3, 0, 1}, {0, 0, 3, 0, 3, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    const Result out = convexify(c.ring);
    ASSERT_NE(out, nullptr) << c.name;
    std::string got;
    for (float v : *out)
      got += std::to_string(v) + " ";
    EXPECT_TRUE(sameCycle(*out, c.part)) << c.name << ": " << got;
  }
}

// Test the rings convexify answers null for, before or by a failed split.
TEST(PolygonOps, ConvexifyRefusals) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(convexify({0, 0, 1, 0}), nullptr);
  EXPECT_EQ(convexify({}), nullptr);
  EXPECT_EQ(convexify({0, 0, inf, 0, 1, 1}), nullptr);
  EXPECT_EQ(convexify({0, 0, 1, -inf, 1, 1}), nullptr);
  EXPECT_EQ(convexify({0, 0, 1, 0, nan, 1}), nullptr);
  // A doubled reflex corner: the zero-length edge's extension meets nothing.
  EXPECT_EQ(convexify({0, 0, 2, 0, 2, 1, 1, 1, 1, 1, 1, 2, 0, 2}), nullptr);
}

// Test that deleteVector ignores null.
TEST(PolygonOps, DeleteVectorOfNullDoesNothing) {
  ops::deleteVector(nullptr);
}

} // namespace
