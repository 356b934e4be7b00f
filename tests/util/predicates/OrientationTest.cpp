//===- tests/util/predicates/OrientationTest.cpp - Exact orientation ------===//
#include "util/predicates/Orientation.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Point2 = std::array<double, 2>;
using Point3 = std::array<double, 3>;

struct Case2 {
  Point2 a, b, c;
};
struct Case3 {
  Point3 a, b, c, d;
};

// The exact sign of every case, from rationals of the exact double values.
const char* const kExactSignScript = R"(
import sys
from fractions import Fraction as F
out = []
for line in sys.stdin:
    v = line.split()
    if not v:
        continue
    x = [F(float(t)) for t in v[1:]]
    if v[0] == '2':
        ax, ay, bx, by, cx, cy = x
        det = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx)
    else:
        ax, ay, az, bx, by, bz, cx, cy, cz, dx, dy, dz = x
        adx, ady, adz = ax - dx, ay - dy, az - dz
        bdx, bdy, bdz = bx - dx, by - dy, bz - dz
        cdx, cdy, cdz = cx - dx, cy - dy, cz - dz
        det = (adx * (bdy * cdz - bdz * cdy) - ady * (bdx * cdz - bdz * cdx)
               + adz * (bdx * cdy - bdy * cdx))
    out.append('1' if det > 0 else ('-1' if det < 0 else '0'))
print(' '.join(out))
)";

int sign(double x) {
  return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

double naive2d(const Case2& k) {
  return (k.a[0] - k.c[0]) * (k.b[1] - k.c[1]) - (k.a[1] - k.c[1]) * (k.b[0] - k.c[0]);
}

double naive3d(const Case3& k) {
  const double adx = k.a[0] - k.d[0], ady = k.a[1] - k.d[1], adz = k.a[2] - k.d[2];
  const double bdx = k.b[0] - k.d[0], bdy = k.b[1] - k.d[1], bdz = k.b[2] - k.d[2];
  const double cdx = k.c[0] - k.d[0], cdy = k.c[1] - k.d[1], cdz = k.c[2] - k.d[2];
  return adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
}

double nudge(double x, int ulps) {
  const double toward = ulps > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  for (int i = 0; i < std::abs(ulps); ++i)
    x = std::nextafter(x, toward);
  return x;
}

// Magnitudes 10^-30 ... 10^30: products of three differences neither
// overflow nor underflow, and neither do the tails of the exact stages.
const double kScales[] = {1e-30, 1e-20, 1e-10, 1e-3, 1.0, 7.0, 1e3, 1e10, 1e20, 1e30};

std::vector<Case2> adversarialCases2d() {
  std::vector<Case2> cases;
  std::mt19937_64 rng(0x5eed2d);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // Third points on (or next to) the line through the first two, displaced
  // by 0 to 3 ulps per coordinate.
  for (double scale : kScales) {
    for (int trial = 0; trial < 40; ++trial) {
      const Point2 a{unit(rng) * scale, unit(rng) * scale};
      const Point2 b{unit(rng) * scale, unit(rng) * scale};
      const double t = unit(rng) * 2.0;
      const Point2 onLine{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
      for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; dy += 3)
          cases.push_back({a, b, {nudge(onLine[0], dx), nudge(onLine[1], dy)}});
    }
  }
  // The classic grid: (0.5 + i·2^-53, 0.5 + j·2^-53) against the diagonal
  // through (12, 12) and (24, 24).
  const double u = std::ldexp(1.0, -53);
  for (int i = 0; i < 48; ++i)
    for (int j = 0; j < 48; ++j)
      cases.push_back({{0.5 + i * u, 0.5 + j * u}, {12.0, 12.0}, {24.0, 24.0}});
  // 0.1 + k·2^-52 values against lines through 0.1-like points.
  const double e = std::ldexp(1.0, -52);
  for (int k = 0; k < 24; ++k)
    for (int m = 0; m < 24; ++m)
      cases.push_back({{0.1 + k * e, 0.1 + m * e}, {0.3, 0.3}, {0.7 + m * e, 0.7 + k * e}});
  return cases;
}

std::vector<Case3> adversarialCases3d() {
  std::vector<Case3> cases;
  std::mt19937_64 rng(0x5eed3d);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // A fourth point on (or next to) the plane through the first three.
  for (double scale : kScales) {
    for (int trial = 0; trial < 24; ++trial) {
      Point3 a, b, c;
      for (int i = 0; i < 3; ++i) {
        a[i] = unit(rng) * scale;
        b[i] = unit(rng) * scale;
        c[i] = unit(rng) * scale;
      }
      const double s = unit(rng), t = unit(rng);
      Point3 onPlane;
      for (int i = 0; i < 3; ++i)
        onPlane[i] = a[i] + s * (b[i] - a[i]) + t * (c[i] - a[i]);
      for (int dx = -3; dx <= 3; dx += 2)
        for (int dy = -3; dy <= 3; dy += 3)
          for (int dz = -3; dz <= 3; dz += 1)
            cases.push_back({a, b, c, {nudge(onPlane[0], dx), nudge(onPlane[1], dy), nudge(onPlane[2], dz)}});
    }
  }
  // A grid next to the plane x - 2y + z = 0 through (12, 12, 12),
  // (24, 24, 24) and (0, 12, 24).
  const double u = std::ldexp(1.0, -53);
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      for (int k = 0; k < 4; ++k)
        cases.push_back(
            {{12.0, 12.0, 12.0}, {24.0, 24.0, 24.0}, {0.0, 12.0, 24.0}, {0.5 + i * u, 0.5 + j * u, 0.5 + k * u}});
  // 0.1 + k·2^-52 values.
  const double e = std::ldexp(1.0, -52);
  for (int k = 0; k < 12; ++k)
    for (int m = 0; m < 12; ++m)
      cases.push_back({{0.1 + k * e, 0.2, 0.3 + m * e},
                       {0.3, 0.1 + m * e, 0.2},
                       {0.2 + k * e, 0.3, 0.1},
                       {0.2, 0.2 + k * e, 0.2 + m * e}});
  return cases;
}

std::vector<int> exactSigns(const std::vector<Case2>& cases2, const std::vector<Case3>& cases3) {
  std::string input;
  for (const Case2& k : cases2) {
    input += "2 ";
    for (const Point2* p : {&k.a, &k.b, &k.c})
      vrdtest::appendOracleNumbers(input, p->data(), 2);
    input += '\n';
  }
  for (const Case3& k : cases3) {
    input += "3 ";
    for (const Point3* p : {&k.a, &k.b, &k.c, &k.d})
      vrdtest::appendOracleNumbers(input, p->data(), 3);
    input += '\n';
  }
  std::vector<int> signs;
  for (double s : vrdtest::parseOracleNumbers(vrdtest::runPython(kExactSignScript, input)))
    signs.push_back(static_cast<int>(s));
  return signs;
}

// Test that both predicates give the exact sign on every adversarial case,
// where the naive determinant is wrong or 0 on part of the set.
TEST(Orientation, MatchesExactRationalSign) {
  VRD_REQUIRE_PYTHON_MODULE("fractions", "python3");
  const std::vector<Case2> cases2 = adversarialCases2d();
  const std::vector<Case3> cases3 = adversarialCases3d();
  const std::vector<int> exact = exactSigns(cases2, cases3);
  ASSERT_EQ(exact.size(), cases2.size() + cases3.size());

  size_t naiveWrong2 = 0, naiveWrong3 = 0, nonZero2 = 0, nonZero3 = 0, mismatches = 0;
  for (size_t i = 0; i < cases2.size(); ++i) {
    const Case2& k = cases2[i];
    const int got = sign(util::orient2d(k.a.data(), k.b.data(), k.c.data()));
    if (got != exact[i] && mismatches++ < 10)
      ADD_FAILURE() << "orient2d case " << i << ": sign " << got << ", exact " << exact[i];
    naiveWrong2 += sign(naive2d(k)) != exact[i];
    nonZero2 += exact[i] != 0;
  }
  for (size_t i = 0; i < cases3.size(); ++i) {
    const Case3& k = cases3[i];
    const int want = exact[cases2.size() + i];
    const int got = sign(util::orient3d(k.a.data(), k.b.data(), k.c.data(), k.d.data()));
    if (got != want && mismatches++ < 10)
      ADD_FAILURE() << "orient3d case " << i << ": sign " << got << ", exact " << want;
    naiveWrong3 += sign(naive3d(k)) != want;
    nonZero3 += want != 0;
  }
  EXPECT_EQ(mismatches, 0u);
  // The set bites: the naive determinant fails on part of it, in both
  // dimensions, and the exact signs are not all 0.
  EXPECT_GT(naiveWrong2, cases2.size() / 50) << "of " << cases2.size();
  EXPECT_GT(naiveWrong3, cases3.size() / 50) << "of " << cases3.size();
  EXPECT_GT(nonZero2, cases2.size() / 2);
  EXPECT_GT(nonZero3, cases3.size() / 2);

  // Swapping two arguments negates the sign; rotating a, b, c keeps it.
  for (const Case2& k : cases2) {
    const int s = sign(util::orient2d(k.a.data(), k.b.data(), k.c.data()));
    ASSERT_EQ(sign(util::orient2d(k.b.data(), k.a.data(), k.c.data())), -s);
    ASSERT_EQ(sign(util::orient2d(k.a.data(), k.c.data(), k.b.data())), -s);
    ASSERT_EQ(sign(util::orient2d(k.b.data(), k.c.data(), k.a.data())), s);
    ASSERT_EQ(sign(util::orient2d(k.c.data(), k.a.data(), k.b.data())), s);
  }
  for (const Case3& k : cases3) {
    const int s = sign(util::orient3d(k.a.data(), k.b.data(), k.c.data(), k.d.data()));
    ASSERT_EQ(sign(util::orient3d(k.b.data(), k.a.data(), k.c.data(), k.d.data())), -s);
    ASSERT_EQ(sign(util::orient3d(k.a.data(), k.b.data(), k.d.data(), k.c.data())), -s);
    ASSERT_EQ(sign(util::orient3d(k.b.data(), k.c.data(), k.a.data(), k.d.data())), s);
    ASSERT_EQ(sign(util::orient3d(k.c.data(), k.a.data(), k.b.data(), k.d.data())), s);
  }
}

// Test that exactly collinear and coplanar points give exactly 0, also
// when their coordinates differ only in the last bit.
TEST(Orientation, DegenerateInputIsExactlyZero) {
  const double u = std::ldexp(1.0, -52);
  const double x = 0.1;
  const double x1 = std::nextafter(x, 1.0), x2 = std::nextafter(x1, 1.0);
  const struct {
    Point2 a, b, c;
  } lines[] = {
      {{1.0, 1.0}, {1.0 + u, 1.0 + u}, {1.0 + 2 * u, 1.0 + 2 * u}},
      {{x, x}, {x1, x1}, {x2, x2}},
      {{x, 3.0}, {x1, 3.0}, {x2, 3.0}},
      {{-7.0, x}, {-7.0, x2}, {-7.0, x1}},
      {{1e30, -1e30}, {2e30, -2e30}, {-3e30, 3e30}},
      {{0.375, 1.25}, {0.375 + 3 * 0.0625, 1.25 + 5 * 0.0625}, {0.375 - 6 * 0.0625, 1.25 - 10 * 0.0625}},
  };
  for (const auto& l : lines) {
    EXPECT_EQ(util::orient2d(l.a.data(), l.b.data(), l.c.data()), 0.0);
    EXPECT_EQ(util::orient2d(l.c.data(), l.a.data(), l.b.data()), 0.0);
  }

  // Dyadic points on x + y + z = 1, and points of one plane z = const.
  std::mt19937_64 rng(17);
  std::uniform_int_distribution<int> grid(-(1 << 20), 1 << 20);
  for (int trial = 0; trial < 200; ++trial) {
    Point3 p[4];
    for (Point3& q : p) {
      q[0] = std::ldexp(grid(rng), -20);
      q[1] = std::ldexp(grid(rng), -20);
      q[2] = 1.0 - q[0] - q[1];
    }
    ASSERT_EQ(util::orient3d(p[0].data(), p[1].data(), p[2].data(), p[3].data()), 0.0);
  }
  const Point3 flat[] = {{x, 0.3, 5.0}, {x1, 0.7, 5.0}, {x2, 0.3, 5.0}, {x, 0.9, 5.0}};
  EXPECT_EQ(util::orient3d(flat[0].data(), flat[1].data(), flat[2].data(), flat[3].data()), 0.0);
  const Point3 lastBit[] = {{x, x, x}, {x1, x1, x1}, {x2, x, x1}, {x, x2, x1}};
  // (x, x, x), (x1, x1, x1) lie on the diagonal; the other two are not
  // coplanar with it in general, so only the collinear triple is checked:
  // any fourth point is coplanar with three collinear points.
  const Point3 diagonal[] = {{x, x, x}, {x1, x1, x1}, {x2, x2, x2}, lastBit[3]};
  EXPECT_EQ(util::orient3d(diagonal[0].data(), diagonal[1].data(), diagonal[2].data(), diagonal[3].data()), 0.0);
}

// Test that with detleft exactly 0 orient2d answers -detright at once (the
// floating-point value, not a refined one).
TEST(Orientation, ZeroDetLeftAnswersMinusDetRight) {
  const Point2 a{0.1, 0.3}, b{0.9, 0.2}, c{0.1, 0.7};
  const double detright = (a[1] - c[1]) * (b[0] - c[0]);
  EXPECT_EQ(util::orient2d(a.data(), b.data(), c.data()), -detright);
  const Point2 a2{0.7, 1e-3}, b2{0.2, 0.9}, c2{0.7, 0.3};
  const double detright2 = (a2[1] - c2[1]) * (b2[0] - c2[0]);
  EXPECT_EQ(util::orient2d(a2.data(), b2.data(), c2.data()), -detright2);
}

// A determinant p - q exactly at the first stage's bound E · (p + q), with
// p the rounded product bx · cy (so the exact value is not p - q). Found by
// a search over p and q on the grid of doubles in [1, 2).
struct BoundaryCase {
  double bx, cy, q;
};

// Test that orient2d's first stage accepts a determinant equal to its
// bound (>=): the answer is the floating-point determinant itself.
TEST(Orientation, Orient2dFirstStageAcceptsTheBound) {
  const BoundaryCase k{1.307248170951794, 1.019954254258047, 1.3333333333333321};
  // c at the origin: detleft = ax · by, detright = ay · bx.
  const Point2 a{k.bx, k.q}, b{1.0, k.cy}, c{0.0, 0.0};
  const double p = k.bx * k.cy;
  const double det = p - k.q;
  ASSERT_EQ(det, util::predicates::kPredicateConstants.ccwerrboundA * (p + k.q));
  EXPECT_EQ(util::orient2d(a.data(), b.data(), c.data()), det);
}

// Test that orient3d's first stage is strict (>): a determinant equal to
// its bound goes on to the adaptive stage, which answers the better
// estimate (the exact value differs from the rounded one here), not the
// first stage's determinant; one ulp above the bound the first stage
// answers.
TEST(Orientation, Orient3dFirstStageIsStrict) {
  const BoundaryCase cases[] = {{1.2580058820233144, 0.9084672489917359, 1.142857142857141},
                                {1.307248170951794, 1.0928081295621934, 1.4285714285714262},
                                {1.3903629075404542, 1.2329771637235907, 1.7142857142857115}};
  for (const BoundaryCase& k : cases) {
    // d at the origin, a = (0, 0, 1): det = bx · cy - q · 1, permanent =
    // |bx · cy| + |q|.
    const Point3 a{0.0, 0.0, 1.0}, b{k.bx, 1.0, 0.0}, c{k.q, k.cy, 0.0}, d{0.0, 0.0, 0.0};
    const double p = k.bx * k.cy;
    const double det = p - k.q;
    ASSERT_EQ(det, util::predicates::kPredicateConstants.o3derrboundA * (p + k.q));
    const double got = util::orient3d(a.data(), b.data(), c.data(), d.data());
    EXPECT_GT(got, 0.0);
    EXPECT_NE(got, det) << "decided by the first stage at its bound";

    // q one ulp lower: det above the bound, the first stage decides.
    const Point3 c2{std::nextafter(k.q, 0.0), k.cy, 0.0};
    const double det2 = p - c2[0];
    ASSERT_GT(det2, util::predicates::kPredicateConstants.o3derrboundA * (p + c2[0]));
    EXPECT_EQ(util::orient3d(a.data(), b.data(), c2.data(), d.data()), det2);
  }
}

} // namespace
