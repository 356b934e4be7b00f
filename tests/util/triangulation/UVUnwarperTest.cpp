//===- tests/util/triangulation/UVUnwarperTest.cpp - Surface length per uv unit ===//
//
// Hand-built meshes whose stretch is known, the collector's interval
// arithmetic on its own, and an oracle strip whose u is x^2 / 100 at the
// vertices: piecewise linear per triangle, so the unwarped map has a
// closed form.
//
//===----------------------------------------------------------------------===//
#include "util/triangulation/UVUnwarper.h"

#include "util/Mesh.h"

#include "support/UVStrip.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using util::UVUnwarper;
using Vec = util::Vector3<double>;
using UV = util::Vector2<double>;

/// Faces given as corner lists over \p coords with the corners' uvs in
/// set \p set (one uv per coordinate, same indices).
util::Mesh texturedMesh(const std::vector<Vec>& coords, const std::vector<UV>& uvs,
                        const std::vector<std::vector<uint32_t>>& faces, uint32_t set = 0) {
  std::vector<util::MeshFace> list;
  for (const std::vector<uint32_t>& corners : faces) {
    util::MeshFace face{util::IndexList(corners.begin(), corners.end())};
    face.mIndexLayers.setLayer(set, corners.data(), static_cast<uint32_t>(corners.size()));
    list.push_back(face);
  }
  util::Mesh mesh("m", coords, list);
  mesh.mUVSets[set] = uvs;
  return mesh;
}

/// The proxy of \p meshes; the scope of \p size places them unchanged
/// when their box starts at the origin and has that extent.
GeometryAssetProxyRef proxyOf(const std::vector<util::Mesh>& meshes) {
  std::vector<util::Mesh*> owned;
  for (const util::Mesh& mesh : meshes)
    owned.push_back(new util::Mesh(mesh));
  return GeometryAssetProxyRef(new GeometryAssetProxy("g", owned));
}

/// The 10 x 2 rectangle in the xz plane, u 0 to 1 along x, v along z.
util::Mesh rectangle() {
  return texturedMesh({Vec(0, 0, 0), Vec(10, 0, 0), Vec(10, 0, 2), Vec(0, 0, 2)},
                      {UV(0, 0), UV(1, 0), UV(1, 1), UV(0, 1)}, {{0, 3, 2, 1}});
}

void expectNoNaN(const UVUnwarper& unwarper) {
  if (!unwarper.hasRanges())
    return;
  const double total = unwarper.unwarpedEnd();
  for (int i = -2; i <= 12; ++i)
    EXPECT_FALSE(std::isnan(unwarper.toUV(total * i / 10.0))) << i;
}

} // namespace

// Test the rectangle: one range [0, 1] of mean 10 and total 10; toUV at
// both ends and beyond clamps to the coordinate range.
TEST(UVUnwarper, Rectangle) {
  const GeometryAssetProxyRef proxy = proxyOf({rectangle()});
  const UVUnwarper unwarper(*proxy, Vec(10, 0, 2), 0, 0);
  ASSERT_EQ(unwarper.ranges().size(), 1u);
  const UVUnwarper::Range& range = unwarper.ranges().begin()->second;
  EXPECT_NEAR(range.mStart, 0.0, 1e-12);
  EXPECT_NEAR(range.mEnd, 1.0, 1e-12);
  // Two triangles, one interval each, equal: a count of 2.
  EXPECT_EQ(range.mCount, 2);
  EXPECT_NEAR(range.mean(), 10.0, 1e-9);
  EXPECT_EQ(unwarper.unwarpedStart(), 0.0);
  EXPECT_NEAR(unwarper.unwarpedEnd(), 10.0, 1e-9);
  EXPECT_NEAR(unwarper.toUV(0.0), 0.0, 1e-12);
  EXPECT_NEAR(unwarper.toUV(2.5), 0.25, 1e-12);
  EXPECT_NEAR(unwarper.toUV(25.0), 1.0, 1e-12);
  EXPECT_NEAR(unwarper.toUV(-3.0), 0.0, 1e-12);
  // Along v the rectangle is 2 long.
  const UVUnwarper across(*proxy, Vec(10, 0, 2), 0, 1);
  EXPECT_NEAR(across.unwarpedEnd(), 2.0, 1e-9);
  // The scope stretches the geometry before it is measured.
  const UVUnwarper stretched(*proxy, Vec(30, 0, 2), 0, 0);
  EXPECT_NEAR(stretched.unwarpedEnd(), 30.0, 1e-9);
  expectNoNaN(unwarper);
}

// Test two triangles over u [0, 0.5] (10 per unit) and [0.25, 1] (4 per
// unit): three ranges, the middle one with count 2 and mean 7; the total
// 2.5 + 1.75 + 2; toUV inside each range.
TEST(UVUnwarper, OverlappingTriangles) {
  const util::Mesh first = texturedMesh({Vec(0, 0, 0), Vec(5, 0, 0), Vec(0, 0, 1)},
                                        {UV(0, 0), UV(0.5, 0), UV(0, 1)}, {{0, 2, 1}});
  const util::Mesh second = texturedMesh({Vec(10, 0, 0), Vec(13, 0, 0), Vec(10, 0, 1)},
                                         {UV(0.25, 0), UV(1, 0), UV(0.25, 1)}, {{0, 2, 1}});
  const GeometryAssetProxyRef proxy = proxyOf({first, second});
  const UVUnwarper unwarper(*proxy, Vec(13, 0, 1), 0, 0);
  ASSERT_EQ(unwarper.ranges().size(), 3u);
  const double bounds[][2] = {{0, 0.25}, {0.25, 0.5}, {0.5, 1}};
  const double means[] = {10, 7, 4};
  const int counts[] = {1, 2, 1};
  int k = 0;
  for (const auto& [start, range] : unwarper.ranges()) {
    EXPECT_EQ(start, range.mStart);
    EXPECT_NEAR(range.mStart, bounds[k][0], 1e-12) << k;
    EXPECT_NEAR(range.mEnd, bounds[k][1], 1e-12) << k;
    EXPECT_EQ(range.mCount, counts[k]) << k;
    EXPECT_NEAR(range.mean(), means[k], 1e-9) << k;
    ++k;
  }
  EXPECT_NEAR(unwarper.unwarpedEnd(), 6.25, 1e-9);
  EXPECT_NEAR(unwarper.toUV(2.5), 0.25, 1e-12);
  EXPECT_NEAR(unwarper.toUV(2.5 + 0.875), 0.375, 1e-12);
  EXPECT_NEAR(unwarper.toUV(6.25 - 1.0), 0.75, 1e-12);
  expectNoNaN(unwarper);
}

// Test triangles that add nothing: all corners on one u, and a uv area of
// zero; a geometry of such triangles keeps the bounds at +-FLT_MAX.
TEST(UVUnwarper, NothingCollected) {
  const util::Mesh sameU = texturedMesh({Vec(0, 0, 0), Vec(5, 0, 0), Vec(0, 0, 1)},
                                        {UV(0.5, 0), UV(0.5, 0.3), UV(0.5, 1)}, {{0, 2, 1}});
  const util::Mesh flat = texturedMesh({Vec(0, 0, 0), Vec(5, 0, 0), Vec(0, 0, 1)},
                                       {UV(0, 0), UV(0.5, 0), UV(1, 0)}, {{0, 2, 1}});
  for (const util::Mesh& mesh : {sameU, flat}) {
    const GeometryAssetProxyRef proxy = proxyOf({mesh});
    const UVUnwarper unwarper(*proxy, Vec(5, 0, 1), 0, 0);
    EXPECT_FALSE(unwarper.hasRanges());
    EXPECT_EQ(unwarper.unwarpedStart(), 3.4028234663852886e38);
    EXPECT_EQ(unwarper.unwarpedEnd(), -3.4028234663852886e38);
  }
  // A set without coordinates is no error either.
  const GeometryAssetProxyRef proxy = proxyOf({rectangle()});
  EXPECT_FALSE(UVUnwarper(*proxy, Vec(10, 0, 2), 3, 0).hasRanges());
}

// Test the collector's interval arithmetic: every overlap case and its
// mirror, disjoint and equal intervals, slivers of 1e-8 dropped, and a
// value of 0 (the stretch across the gradient) not added at all.
TEST(UVUnwarper, RangeCollector) {
  struct Expected {
    double start, end, sum;
    int count;
  };
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> adds;
    std::vector<Expected> ranges;
  };
  const Case cases[] = {
      {"disjoint", {{2, 3, 1}, {0, 1, 2}}, {{0, 1, 2, 1}, {2, 3, 1, 1}}},
      {"equal", {{0, 1, 1}, {0, 1, 3}}, {{0, 1, 4, 2}}},
      {"overlap from the right", {{0, 2, 1}, {1, 3, 2}}, {{0, 1, 1, 1}, {1, 2, 3, 2}, {2, 3, 2, 1}}},
      {"overlap from the left", {{1, 3, 2}, {0, 2, 1}}, {{0, 1, 1, 1}, {1, 2, 3, 2}, {2, 3, 2, 1}}},
      {"inside", {{0, 3, 1}, {1, 2, 2}}, {{0, 1, 1, 1}, {1, 2, 3, 2}, {2, 3, 1, 1}}},
      {"covering", {{1, 2, 2}, {0, 3, 1}}, {{0, 1, 1, 1}, {1, 2, 3, 2}, {2, 3, 1, 1}}},
      {"across two", {{0, 1, 1}, {2, 3, 1}, {0.5, 2.5, 4}},
       {{0, 0.5, 1, 1}, {0.5, 1, 5, 2}, {1, 2, 4, 1}, {2, 2.5, 5, 2}, {2.5, 3, 1, 1}}},
      {"sliver", {{0, 1, 1}, {0, 1 + 1e-9, 2}}, {{0, 1, 3, 2}}},
      {"zero value", {{0, 1, 1}, {0.5, 2, 0}, {3, 4, 1e-13}}, {{0, 1, 1, 1}}},
  };
  for (const Case& c : cases) {
    UVUnwarper::RangeCollector collector;
    for (const auto& [start, end, value] : c.adds)
      collector.add(start, end, value);
    ASSERT_EQ(collector.mRanges.size(), c.ranges.size()) << c.name;
    size_t k = 0;
    for (const auto& [start, range] : collector.mRanges) {
      const Expected& e = c.ranges[k++];
      EXPECT_EQ(start, range.mStart) << c.name;
      EXPECT_NEAR(range.mStart, e.start, 1e-12) << c.name;
      EXPECT_NEAR(range.mEnd, e.end, 1e-12) << c.name;
      EXPECT_NEAR(range.mValueSum, e.sum, 1e-12) << c.name;
      EXPECT_EQ(range.mCount, e.count) << c.name;
      EXPECT_EQ(range.mUnwarpedStart, UVUnwarper::kEmptyLow) << c.name;
    }
  }
}

// Test the oracle strip: the total is the strip's length and, for 1000
// random unwarped positions s, the strip's x at toUV(s) is s.
TEST(UVUnwarper, StripOracle) {
  const GeometryAssetProxyRef proxy = proxyOf({vrdtest::uvStrip()});
  const UVUnwarper unwarper(*proxy, Vec(10, 0, 1), 0, 0);
  EXPECT_EQ(unwarper.unwarpedStart(), 0.0);
  EXPECT_NEAR(unwarper.unwarpedEnd(), 10.0, 1e-9);
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> position(0.0, 10.0);
  for (int i = 0; i < 1000; ++i) {
    const double s = position(random);
    const double u = unwarper.toUV(s);
    ASSERT_FALSE(std::isnan(u));
    EXPECT_NEAR(vrdtest::uvStripX(u), s, 1e-9) << s;
  }
  expectNoNaN(unwarper);
}

// Test a trapezoid whose uv is an affine function of the position,
// u = 0.08 x + 0.03 z and v = 0.5 z: along a line of constant v one unit of
// u is 1 / 0.08 long, whatever the slant of u across the face, so the
// total is the u extent over 0.08.
TEST(UVUnwarper, Trapezoid) {
  const std::vector<Vec> coords{Vec(0, 0, 0), Vec(10, 0, 0), Vec(8, 0, 2), Vec(2, 0, 2)};
  std::vector<UV> uvs;
  double low = 1e300, high = -1e300;
  for (const Vec& p : coords) {
    uvs.emplace_back(0.08 * p.x + 0.03 * p.z, 0.5 * p.z);
    low = std::min(low, uvs.back().x);
    high = std::max(high, uvs.back().x);
  }
  const GeometryAssetProxyRef proxy = proxyOf({texturedMesh(coords, uvs, {{0, 3, 2, 1}})});
  const UVUnwarper unwarper(*proxy, Vec(10, 0, 2), 0, 0);
  EXPECT_NEAR(unwarper.unwarpedEnd(), (high - low) / 0.08, 1e-9);
  for (const auto& [start, range] : unwarper.ranges())
    EXPECT_NEAR(range.mean(), 12.5, 1e-9);
  // Along v a unit is 2 long, measured along the line of constant u.
  const UVUnwarper across(*proxy, Vec(10, 0, 2), 0, 1);
  double along = 0.0;
  {
    // Constant u: dx = -0.03 / 0.08 dz; per unit of v dz = 2.
    const double dz = 2.0, dx = -0.03 / 0.08 * dz;
    along = std::sqrt(dx * dx + dz * dz);
  }
  for (const auto& [start, range] : across.ranges())
    EXPECT_NEAR(range.mean(), along, 1e-9);
  EXPECT_NEAR(across.unwarpedEnd(), along * 1.0, 1e-9);
  expectNoNaN(unwarper);
  expectNoNaN(across);
}
