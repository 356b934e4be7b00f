//===- tests/util/polygon/Polygon2dPreparationTest.cpp - Ring edits -------===//
#include "util/polygon/Polygon2d.h"

#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace {

using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

bool sameBits(const Points& a, const Points& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// Test that a quarter turn is exact, a zero angle touches no bit and a turn
// and its inverse come back within rounding.
TEST(Polygon2dPreparation, Rotate) {
  Polygon2d ring(Points{{1, 0}, {0, 1}, {-2, 3}});
  ring.rotate(90);
  EXPECT_EQ(ring.mPoints, (Points{{0, 1}, {-1, 0}, {-3, -2}}));

  const Points noisy = {{0.1 + 0.2, -0.0}, {1e-300, 3.3333333333333335}, {-7.000000000000001, 1e300}};
  for (double zero : {0.0, -0.0}) {
    Polygon2d copy(noisy);
    copy.rotate(zero);
    EXPECT_TRUE(sameBits(copy.mPoints, noisy));
  }
  Polygon2d empty;
  empty.rotate(33);
  EXPECT_TRUE(empty.mPoints.empty());

  const Points points = {{1.5, -2.25}, {1000.125, 3e-3}, {-17, 123456.5}};
  Polygon2d turned(points);
  turned.rotate(30);
  turned.rotate(-30);
  for (size_t k = 0; k < points.size(); ++k) {
    const double bound = 1e-14 * std::hypot(points[k].x, points[k].y);
    EXPECT_NEAR(turned.mPoints[k].x, points[k].x, bound);
    EXPECT_NEAR(turned.mPoints[k].y, points[k].y, bound);
  }
}

using Removal = std::function<void(Polygon2d&, double)>;

// Test both simplifications on the same rings: straight and coinciding
// points go while 4 or more remain, triangles stay, a negative tolerance
// does nothing.
TEST(Polygon2dPreparation, RemoveStraightAndNearChordVertices) {
  const struct {
    const char* name;
    Removal remove;
    double tolerance;
  } removals[] = {
      {"straight", [](Polygon2d& p, double t) { p.removeStraightVertices(t); }, 0.03490658503988659},
      {"near chord", [](Polygon2d& p, double t) { p.removeNearChordVertices(t); }, 2.5e-5},
  };
  const Points square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const struct {
    Points in;
    Points out;
  } cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, square},             // mid-side point
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0.0004, 1}}, square},        // nearly straight
      {{{0, 0}, {0.5, 0}, {1.5, 0}, {2, 0}, {2, 2}, {0, 2}}, square}, // two in a row
      {{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, square},             // coinciding pair
      {{{0, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},           // triangle, even flat
      {{{0, 0}, {4, 0}, {0, 3}}, {{0, 0}, {4, 0}, {0, 3}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 0}, {2, 0}, {3, 0}}}, // never below 3
      {square, square},
      {{}, {}},
  };
  for (const auto& removal : removals) {
    for (const auto& c : cases) {
      Polygon2d ring(c.in);
      removal.remove(ring, removal.tolerance);
      EXPECT_EQ(ring.mPoints.size(), c.out.size()) << removal.name << ", case " << &c - cases;
      if (ring.mPoints.size() == 4 && c.out.size() == 4) {
        // The survivors are the square's corners, in ring order.
        for (const auto& p : ring.mPoints)
          EXPECT_NE(std::find(square.begin(), square.end(), p), square.end()) << removal.name;
      }
      Polygon2d untouched(c.in);
      removal.remove(untouched, -1.0);
      EXPECT_EQ(untouched.mPoints, c.in) << removal.name;
    }
  }
}

// The removal loop as the ring edits describe it: erase in place and test
// the point that moved up, while at least 4 points remain.
Points eraseLoop(Points points, const std::function<bool(Vector2<double>, Vector2<double>, Vector2<double>)>& drop) {
  size_t i = 0;
  while (i < points.size()) {
    const size_t n = points.size();
    if (n >= 4 && drop(points[(i + n - 1) % n], points[i], points[(i + 1) % n]))
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  return points;
}

// Test that both one-pass removals keep exactly the points of the erase loop
// on random rings full of repeats and straight runs.
TEST(Polygon2dPreparation, RemovalsMatchTheEraseLoop) {
  const double angleTolerance = 0.03490658503988659, chordTolerance = 2.5e-5;
  auto straight = [&](Vector2<double> u, Vector2<double> p, Vector2<double> w) {
    const Vector2<double> a = u - p, b = w - p;
    const double la = std::sqrt(a.x * a.x + a.y * a.y), lb = std::sqrt(b.x * b.x + b.y * b.y);
    if (la < 1e-25 || lb < 1e-25)
      return true;
    const util::Vector3<double> ua = {a.x / la, a.y / la, 0}, ub = {b.x / lb, b.y / lb, 0};
    return std::fabs(util::angleBetweenUnitVectors(ua, ub) - 3.141592653589793) <= angleTolerance;
  };
  auto chord = [&](Vector2<double> u, Vector2<double> p, Vector2<double> w) {
    Vector2<double> d = w - u;
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 1e-25))
      return false;
    d = d * (1 / length);
    const Vector2<double> e = p - u;
    const Vector2<double> offset = e - d * (e.x * d.x + e.y * d.y);
    return offset.x * offset.x + offset.y * offset.y <= chordTolerance;
  };
  std::mt19937_64 rng(15123);
  for (int round = 0; round < 500; ++round) {
    Points ring;
    const int n = 1 + static_cast<int>(rng() % 30);
    for (int k = 0; k < n; ++k) // small lattice: many repeats and straight runs
      ring.push_back({double(rng() % 4), double(rng() % 4)});
    Polygon2d a(ring), b(ring);
    a.removeStraightVertices(angleTolerance);
    b.removeNearChordVertices(chordTolerance);
    EXPECT_EQ(a.mPoints, eraseLoop(ring, straight)) << round;
    EXPECT_EQ(b.mPoints, eraseLoop(ring, chord)) << round;
  }
}

// Test the longest edge (closing edge included) and the start alignment.
TEST(Polygon2dPreparation, LongestEdgeAndStart) {
  EXPECT_EQ(Polygon2d(Points{{0, 0}, {1, 0}, {1, 1}}).longestEdgeLength(), std::sqrt(2.0));
  EXPECT_EQ(Polygon2d(Points{{0, 0}, {3, 0}, {3, 1}}).longestEdgeLength(), std::sqrt(10.0));
  EXPECT_EQ(Polygon2d(Points{{5, 5}}).longestEdgeLength(), 0.0);
  EXPECT_EQ(Polygon2d().longestEdgeLength(), 0.0);

  const Points ring = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  Polygon2d aligned(ring);
  aligned.startAtEdge(ring[1], ring[2]);
  EXPECT_EQ(aligned.mPoints, (Points{{2, 0}, {2, 2}, {0, 2}, {0, 0}}));
  Polygon2d near(ring);
  near.startAtEdge({0.1, 2.1}, {-0.1, 0.2}); // closest to the closing edge 3 -> 0
  EXPECT_EQ(near.mPoints.front(), (Vector2<double>{0, 2}));
  Polygon2d tie(ring);
  tie.startAtEdge({1, 1}, {1, 1}); // every cost equal: the first stays
  EXPECT_EQ(tie.mPoints, ring);
  Polygon2d empty;
  empty.startAtEdge({0, 0}, {1, 1});
  EXPECT_TRUE(empty.mPoints.empty());
}

} // namespace
