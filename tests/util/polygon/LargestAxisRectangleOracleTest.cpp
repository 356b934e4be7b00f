//===- tests/util/polygon/LargestAxisRectangleOracleTest.cpp - Peers ------===//
//
// The largest-rectangle search against a brute force on vertex coordinates
// (orthogonal regions, where it is exact), against the bounds of a raster
// (star-shaped regions), against CGAL's largest empty rectangle among points
// and against the contact search on the same orthogonal regions.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/InnerRectangleSearch.h"
#include "util/polygon/LargestAxisRectangle.h"

#include "CgalLargestEmptyRectangle.h"
#include "InnerRectangleOracle.h"
#include "OrthogonalRegionFixture.h"
#include "RegionFixture.h"
#include "support/PythonOracle.h"
#include "support/RandomSimpleRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace largest_axis_rectangle_oracle_test {

using util::AxisRectangle2d;
using util::Vector2;
using util::Polygon2DUtils::findLargestAxisRectangle;
using Ring = vrdtest::RingPoints;

/// Rings with the outer ring first, as the oracle reads them.
std::string ringsText(const std::vector<Ring>& rings) {
  std::string text;
  for (size_t r = 0; r < rings.size(); ++r)
    text += (r == 0 ? "" : " |") + vrdtest::ringWords(rings[r]);
  return text;
}

util::Polygon2DUtils::Polygon2dWithHoles toRegion(const std::vector<Ring>& rings) {
  return vrdtest::regionOf(rings[0], std::vector<Ring>(rings.begin() + 1, rings.end()));
}

double areaTolerance(double area) {
  return std::max(0.005, 5e-5 * area);
}

/// Drops repeated points and the middle of three collinear ones (all edges
/// are axis-parallel here).
Ring withoutStraightCorners(const Ring& ring) {
  Ring out;
  for (const Vector2<double>& p : ring)
    if (out.empty() || p.x != out.back().x || p.y != out.back().y)
      out.push_back(p);
  bool changed = true;
  while (changed && out.size() > 3) {
    changed = false;
    for (size_t i = 0; i < out.size() && out.size() > 3; ++i) {
      const Vector2<double>& a = out[(i + out.size() - 1) % out.size()];
      const Vector2<double>& b = out[i];
      const Vector2<double>& c = out[(i + 1) % out.size()];
      if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y) || (a.x == b.x && a.y == b.y)) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
  return out;
}

/// An x-monotone orthogonal region on a 0.5 grid: columns with their own
/// bottom and top, neighbours overlapping, and up to three rectangular holes
/// at least 0.5 clear of the boundary and of each other.
std::vector<Ring> randomOrthogonalRegion(std::mt19937& random) {
  auto half = [&random](int lo, int hi) { return 0.5 * std::uniform_int_distribution<int>(lo, hi)(random); };
  const int columns = std::uniform_int_distribution<int>(1, 5)(random);
  std::vector<double> xs = {0.0}, bottoms, tops;
  for (int c = 0; c < columns; ++c) {
    xs.push_back(xs.back() + half(2, 12));
    double b, t;
    do {
      b = half(0, 12);
      t = b + half(2, 16);
    } while (c > 0 && (std::max(b, bottoms.back()) >= std::min(t, tops.back()) - 0.5));
    bottoms.push_back(b);
    tops.push_back(t);
  }
  Ring outer;
  for (int c = 0; c < columns; ++c) {
    outer.push_back({xs[c], bottoms[c]});
    outer.push_back({xs[c + 1], bottoms[c]});
  }
  for (int c = columns - 1; c >= 0; --c) {
    outer.push_back({xs[c + 1], tops[c]});
    outer.push_back({xs[c], tops[c]});
  }
  std::vector<Ring> rings = {withoutStraightCorners(outer)};

  struct Box {
    double x0, y0, x1, y1;
  };
  std::vector<Box> holes;
  const int wanted = std::uniform_int_distribution<int>(0, 3)(random);
  for (int attempt = 0; attempt < 40 && static_cast<int>(holes.size()) < wanted; ++attempt) {
    const Box h{half(0, static_cast<int>(2 * xs.back())), half(0, 56), 0, 0};
    const Box hole{h.x0, h.y0, h.x0 + half(1, 6), h.y0 + half(1, 6)};
    bool clear = hole.x0 >= 0.5 && hole.x1 <= xs.back() - 0.5;
    for (int c = 0; clear && c < columns; ++c)
      if (xs[c] < hole.x1 + 0.5 && xs[c + 1] > hole.x0 - 0.5)
        clear = bottoms[c] <= hole.y0 - 0.5 && tops[c] >= hole.y1 + 0.5;
    for (const Box& other : holes)
      clear = clear && (hole.x1 + 0.5 <= other.x0 || other.x1 + 0.5 <= hole.x0 || hole.y1 + 0.5 <= other.y0 ||
                        other.y1 + 0.5 <= hole.y0);
    if (clear)
      holes.push_back(hole);
  }
  for (const Box& h : holes)
    rings.push_back({{h.x0, h.y0}, {h.x0, h.y1}, {h.x1, h.y1}, {h.x1, h.y0}});
  return rings;
}

/// Asks the oracle whether each region, grown by 1e-3, covers its rectangle.
void expectCovered(const std::vector<std::vector<Ring>>& regions, const std::vector<AxisRectangle2d>& found) {
  std::string input;
  for (size_t i = 0; i < regions.size(); ++i)
    input += vrdtest::coversLine({found[i].xmin, found[i].ymin}, {found[i].xmax, found[i].ymax}, "0.001",
                                 ringsText(regions[i]));
  std::istringstream covered(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  for (size_t i = 0; i < regions.size(); ++i) {
    int answer = -1;
    ASSERT_TRUE(covered >> answer);
    EXPECT_EQ(answer, 1) << ringsText(regions[i]);
  }
}

// Test that on 200 orthogonal regions with up to three holes the search
// finds the brute force's area, and the region covers the rectangle.
TEST(LargestAxisRectangleOracleTest, OrthogonalRegionsMatchTheBruteForce) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(20261217);
  std::vector<std::vector<Ring>> regions;
  std::string input;
  for (int i = 0; i < 200; ++i) {
    regions.push_back(randomOrthogonalRegion(random));
    input += "exact" + ringsText(regions.back()) + "\n";
  }
  std::istringstream expected(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  std::vector<AxisRectangle2d> found(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    SCOPED_TRACE(ringsText(regions[i]));
    double area = 0;
    ASSERT_TRUE(expected >> area);
    std::string rest;
    std::getline(expected, rest);
    ASSERT_TRUE(findLargestAxisRectangle(toRegion(regions[i]), found[i]));
    EXPECT_NEAR(found[i].area, area, areaTolerance(area));
  }
  expectCovered(regions, found);
}

/// A star-shaped ring about \p centre with radii in [rmin, rmax], in the
/// given orientation; at least eight points keep its edges 0.8 rmin away
/// from the centre.
Ring randomStar(std::mt19937& random, const Vector2<double>& centre, double rmin, double rmax, bool clockwise) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int n = std::uniform_int_distribution<int>(8, 24)(random);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back(6.283185307179586 * (i + 0.2 + 0.6 * unit(random)) / n);
  Ring ring;
  for (double t : angles) {
    const double r = rmin + (rmax - rmin) * unit(random);
    ring.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  if (clockwise)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

// Test that on 200 star-shaped regions with star-shaped holes the area lies
// between a raster's lower and upper bound and the region covers the
// rectangle: sloped edges reach every contact candidate.
TEST(LargestAxisRectangleOracleTest, StarShapedRegionsLieWithinTheRasterBounds) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(1712);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<Ring>> regions;
  std::string input;
  for (int i = 0; i < 200; ++i) {
    const Vector2<double> centre(40 * unit(random) - 20, 40 * unit(random) - 20);
    std::vector<Ring> rings = {randomStar(random, centre, 6, 10, false)};
    std::vector<Vector2<double>> holeCentres;
    const int holes = std::uniform_int_distribution<int>(0, 2)(random);
    for (int attempt = 0; attempt < 20 && static_cast<int>(holeCentres.size()) < holes; ++attempt) {
      const double r = 3 * unit(random), t = 6.283185307179586 * unit(random);
      const Vector2<double> c(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
      if (std::all_of(holeCentres.begin(), holeCentres.end(),
                      [&](const Vector2<double>& o) { return std::hypot(o.x - c.x, o.y - c.y) > 2.6; }))
        holeCentres.push_back(c);
    }
    for (const Vector2<double>& c : holeCentres)
      rings.push_back(randomStar(random, c, 0.3, 1.2, true));
    regions.push_back(rings);
    input += "grid:64" + ringsText(rings) + "\n";
  }
  std::istringstream bounds(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  std::vector<AxisRectangle2d> found(regions.size());
  for (size_t i = 0; i < regions.size(); ++i) {
    SCOPED_TRACE(ringsText(regions[i]));
    double lower = 0, upper = 0;
    ASSERT_TRUE(bounds >> lower >> upper);
    ASSERT_TRUE(findLargestAxisRectangle(toRegion(regions[i]), found[i]));
    EXPECT_GE(found[i].area, lower - areaTolerance(found[i].area));
    EXPECT_LE(found[i].area, upper);
  }
  expectCovered(regions, found);
}

// Test that in a 100 x 60 box with tiny square holes the area matches
// CGAL's largest empty rectangle among the holes' centres, up to the holes'
// own width along the rectangle's sides.
TEST(LargestAxisRectangleOracleTest, PointObstaclesMatchCgal) {
  std::mt19937 random(6010);
  std::uniform_real_distribution<double> ux(1.0, 99.0), uy(1.0, 59.0);
  const double side = 0.01;
  for (int round = 0; round < 20; ++round) {
    const int count = std::uniform_int_distribution<int>(5, 40)(random);
    std::vector<std::array<double, 2>> centres;
    std::vector<Ring> holes;
    while (static_cast<int>(centres.size()) < count) {
      const std::array<double, 2> c = {ux(random), uy(random)};
      if (std::any_of(centres.begin(), centres.end(), [&](const std::array<double, 2>& o) {
            return std::fabs(o[0] - c[0]) < 4 * side && std::fabs(o[1] - c[1]) < 4 * side;
          }))
        continue;
      centres.push_back(c);
      const double h = side / 2;
      holes.push_back({{c[0] - h, c[1] - h}, {c[0] - h, c[1] + h}, {c[0] + h, c[1] + h}, {c[0] + h, c[1] - h}});
    }
    const double peer = vrdtest::cgalLargestEmptyRectangleArea({0, 0}, {100, 60}, centres);
    AxisRectangle2d best;
    ASSERT_TRUE(findLargestAxisRectangle(vrdtest::regionOf({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, holes), best));
    EXPECT_NEAR(best.area, peer, side * (100 + 60) + areaTolerance(peer)) << count << " holes, round " << round;
  }
}

// Test that simple footprints of every family (300 each: convex, star-
// shaped, with holes, with near-collinear runs, with repeated points) are
// all searched, none refused, and that each region, grown by 1e-3 (the
// four-decimal truncation moves points by up to 1e-4), covers its
// rectangle.
TEST(LargestAxisRectangleOracleTest, SimpleFootprintsOfEveryFamilyAreSearched) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::vector<std::vector<Ring>> regions;
  std::vector<AxisRectangle2d> found;
  for (vrdtest::RegionFamily family : vrdtest::kRegionFamilies) {
    std::mt19937 random(5100 + static_cast<int>(family));
    for (int i = 0; i < 300; ++i) {
      const vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, family);
      std::vector<Ring> rings = {region.outer};
      rings.insert(rings.end(), region.holes.begin(), region.holes.end());
      AxisRectangle2d best;
      ASSERT_TRUE(findLargestAxisRectangle(toRegion(rings), best))
          << vrdtest::familyName(family) << ": " << ringsText(rings);
      ASSERT_TRUE(best.isValid());
      regions.push_back(rings);
      found.push_back(best);
    }
  }
  expectCovered(regions, found);
}

// Test that the contact search and this search agree on the area of the
// contact search's own orthogonal fixtures.
TEST(LargestAxisRectangleOracleTest, ContactSearchAgreesOnOrthogonalRegions) {
  std::mt19937 random(20261217);
  for (int i = 0; i < 50; ++i) {
    const vrdtest::OrthogonalRegion shape = vrdtest::OrthogonalRegion::random(random);
    SCOPED_TRACE(shape.ringsText());
    util::InnerRectangleSearch contact(shape.toRegion());
    ASSERT_TRUE(contact.run());
    AxisRectangle2d best;
    ASSERT_TRUE(findLargestAxisRectangle(shape.toRegion(), best));
    EXPECT_NEAR(best.area, contact.best().area, areaTolerance(best.area));
  }
}

} // namespace largest_axis_rectangle_oracle_test
