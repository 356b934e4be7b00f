//===- tests/util/math/PlanarAnglesTest.cpp - Angles and shared crossings -===//
#include "util/math/SegmentsIntersect2d.h"
#include "util/math/UnitVectorAngle2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using V = util::Vector2<double>;

long double referenceAngle(const V& a, const V& b) {
  const long double c = static_cast<long double>(a.x) * b.y - static_cast<long double>(a.y) * b.x;
  const long double d = static_cast<long double>(a.x) * b.x + static_cast<long double>(a.y) * b.y;
  return atan2l(fabsl(c), d);
}

V unitAt(double angle) { return {std::cos(angle), std::sin(angle)}; }

// Test that the chord form keeps 1e-15 everywhere, near 0 and pi too, where
// acos of the dot product loses half its digits.
TEST(UnitVectorAngle2d, MatchesLongDoubleAtan2) {
  std::mt19937_64 random(20261229);
  std::uniform_real_distribution<double> any(-3.141592653589793, 3.141592653589793);
  std::uniform_real_distribution<double> tiny(-20.0, -1.0);
  double worst = 0.0;
  double worstAcos = 0.0;
  for (int i = 0; i < 200000; ++i) {
    const double base = any(random);
    double offset = any(random);
    if (i % 3 == 1)
      offset = std::pow(10.0, tiny(random)); // near 0
    else if (i % 3 == 2)
      offset = 3.141592653589793 - std::pow(10.0, tiny(random)); // near pi
    const V a = unitAt(base);
    const V b = unitAt(base + offset);
    const long double reference = referenceAngle(a, b);
    worst = std::max(worst, static_cast<double>(fabsl(util::unitVectorAngle2d(a, b) - reference)));
    worstAcos = std::max(worstAcos, static_cast<double>(fabsl(std::acos(a.x * b.x + a.y * b.y) - reference)));
  }
  EXPECT_LT(worst, 1e-15);
  EXPECT_GT(worstAcos, 1e-9); // the form it replaces
  EXPECT_EQ(0.0, util::unitVectorAngle2d(V(1, 0), V(1, 0)));
  EXPECT_DOUBLE_EQ(3.141592653589793, util::unitVectorAngle2d(V(1, 0), V(-1, 0)));
  EXPECT_DOUBLE_EQ(1.5707963267948966, util::unitVectorAngle2d(V(0, 1), V(1, 0)));
}

/// The crossing test written out term by term: B, A, C, D, E as named.
bool transcribed(const V& B, const V& A, const V& C, const V& D, const V& E) {
  auto sign = [](double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
  auto cross = [](const V& p, const V& q) { return p.x * q.y - p.y * q.x; };
  const int g = sign(cross(C - A, B - A));
  const int m = sign(cross(D - A, B - A));
  const int r = sign(cross(E - A, B - A));
  const int u = sign(cross(D - C, A - C));
  const int w = sign(cross(E - C, A - C));
  if (g == 0) {
    if (m == r && m != 0)
      return false;
    return true;
  }
  const bool P = m == g && u == g;
  const bool Q = r == g && w == g;
  if (P != Q)
    return true;
  if (P && Q)
    return false;
  const int ng = -g;
  if (!(m != 0 && (u != 0 || m == ng)) && !(m == 0 && u == ng))
    return true;
  if (r != 0) {
    if (w != 0)
      return false;
    return r != ng;
  }
  if (w == ng)
    return false;
  return true;
}

// Test the landed crossing test against the transcription on random small
// integer points (exact signs) and on every pattern of coincident and
// collinear points drawn from a 3 x 3 grid.
TEST(SegmentsIntersect2d, MatchesTheTranscription) {
  std::mt19937_64 random(118);
  std::uniform_int_distribution<int> coordinate(-3, 3);
  auto point = [&] { return V(coordinate(random), coordinate(random)); };
  for (int i = 0; i < 100000; ++i) {
    const V b = point(), a = point(), c = point(), d = point(), e = point();
    ASSERT_EQ(transcribed(b, a, c, d, e), util::segmentsIntersect2d(b, a, c, d, e))
        << b.x << "," << b.y << " " << a.x << "," << a.y << " " << c.x << "," << c.y << " " << d.x << "," << d.y
        << " " << e.x << "," << e.y;
  }
  // Every assignment of the five points to a 3 x 3 grid: 9^5 cases, which
  // hold every coincidence and collinearity pattern.
  std::vector<V> grid;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      grid.emplace_back(x, y);
  for (const V& b : grid)
    for (const V& a : grid)
      for (const V& c : grid)
        for (const V& d : grid)
          for (const V& e : grid)
            ASSERT_EQ(transcribed(b, a, c, d, e), util::segmentsIntersect2d(b, a, c, d, e));
}

} // namespace
