//===- tests/util/math/GeometryUtilsTest.cpp - Fixed values of the routines //
#include "util/GeometryUtils.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;

V apply(const M& m, const V& p) {
  V out;
  return m.transformPoint(out, p);
}

M rotation(double rx, double ry, double rz) {
  M r;
  return util::rotationMatrixXYZ(r, rx, ry, rz);
}

double determinant3(const M& m) {
  const V r0(m.at(0, 0), m.at(0, 1), m.at(0, 2));
  const V r1(m.at(1, 0), m.at(1, 1), m.at(1, 2));
  const V r2(m.at(2, 0), m.at(2, 1), m.at(2, 2));
  return r0.dot(r1.cross(r2));
}

// Test that right-angle rotations are exact, with no rounding residue.
TEST(GeometryUtils, RightAngleRotationsAreExact) {
  struct Row {
    V angles, point, expected;
  } rows[] = {
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, -270}, {1, 0, 0}, {0, 1, 0}}, {{180, 0, 0}, {0, 1, 0}, {0, -1, 0}},
  };
  for (const Row& row : rows) {
    const V got = apply(rotation(row.angles.x, row.angles.y, row.angles.z), row.point);
    EXPECT_EQ(got, row.expected) << row.angles.x << " " << row.angles.y << " " << row.angles.z;
  }
}

// Test that sinDeg and cosDeg are exact at right angles, without reducing
// modulo 360.
TEST(GeometryUtils, ExactSineAndCosine) {
  struct Row {
    double degrees, sine, cosine;
  } rows[] = {{-270, 1, 0}, {-180, 0, -1}, {-90, -1, 0}, {0, 0, 1},
              {-0.0, 0, 1}, {90, 1, 0},    {180, 0, -1}, {270, -1, 0}};
  for (const Row& row : rows) {
    EXPECT_EQ(util::sinDeg(row.degrees), row.sine) << row.degrees;
    EXPECT_EQ(util::cosDeg(row.degrees), row.cosine) << row.degrees;
  }
  EXPECT_EQ(util::sinDeg(360), std::sin(360 * 0.017453292519943295));
  EXPECT_NE(util::sinDeg(360), 0.0);
  EXPECT_EQ(util::cosDeg(-360), std::cos(-360 * 0.017453292519943295));
  EXPECT_EQ(util::sinDeg(30), std::sin(30 * 0.017453292519943295));
}

// Test that sinCosDeg answers the bits of sinDeg and cosDeg: exact angles,
// signed zeros, denormals, non-finite and huge values, integer degrees over
// three turns, and random angles within two turns, far beyond them and of
// random bits.
TEST(GeometryUtils, SineAndCosineTogetherAnswerTheirBitsApart) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> angles = {0.0,     -0.0,     90,       -90,      180,   -180,  270,   -270,
                                360,     -360,     45,       1e-300,   -1e-310, 5e-324, DBL_MAX, -DBL_MAX,
                                inf,     -inf,     1e22,     -1e300,   0.5,   89.99999999999999, 90.00000000000001,
                                std::numeric_limits<double>::quiet_NaN()};
  for (int degrees = -1080; degrees <= 1080; ++degrees)
    angles.push_back(degrees);
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> turns(-720.0, 720.0);
  std::uniform_real_distribution<double> far(-1e9, 1e9);
  for (int i = 0; i < 200000; ++i) {
    angles.push_back(turns(random));
    angles.push_back(far(random));
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof(any));
    angles.push_back(any);
  }
  size_t differing = 0;
  for (double degrees : angles) {
    double sine = 0.0, cosine = 0.0;
    util::sinCosDeg(degrees, sine, cosine);
    const double alone[2] = {util::sinDeg(degrees), util::cosDeg(degrees)};
    const double together[2] = {sine, cosine};
    if (std::memcmp(alone, together, sizeof(alone)) != 0 && ++differing <= 5)
      ADD_FAILURE() << std::hexfloat << degrees << ": " << alone[0] << ' ' << alone[1] << " apart, " << sine << ' '
                    << cosine << " together";
  }
  EXPECT_EQ(0u, differing) << "of " << angles.size();
}

// Test that zero angles leave the matrix bit for bit untouched (a product
// with the identity would spread the NaN and turn -0.0 into +0.0).
TEST(GeometryUtils, ZeroRotationLeavesMatrixUntouched) {
  M m;
  m[0] = std::numeric_limits<double>::quiet_NaN();
  m[5] = -0.0;
  m[13] = 3.25;
  for (const V& angles : {V(0, 0, 0), V(-0.0, 0, 0), V(0, -0.0, -0.0)}) {
    M copy = m;
    util::rotateMatrix4XYZ(copy, angles);
    EXPECT_EQ(std::memcmp(copy.data(), m.data(), sizeof(double) * 16), 0);
  }
}

// Test that composition multiplies on the right: the new transform acts on
// points first.
TEST(GeometryUtils, ProductOrder) {
  M t;
  util::translateMatrix4XYZ(t, 1, 0, 0);
  const M rz = rotation(0, 0, 90);
  M out;
  EXPECT_EQ(apply(util::multiplyMatrix4(out, t, rz), V(1, 0, 0)), V(1, 1, 0));
  EXPECT_EQ(apply(util::multiplyMatrix4(out, rz, t), V(1, 0, 0)), V(0, 2, 0));

  M composed;
  util::translateMatrix4(composed, V(1, 0, 0));
  util::rotateMatrix4XYZ(composed, V(0, 0, 90));
  EXPECT_EQ(apply(composed, V(1, 0, 0)), V(1, 1, 0));

  M inPlace = t;
  util::multiplyMatrix4InPlace(inPlace, inPlace);
  EXPECT_EQ(apply(inPlace, V(0, 0, 0)), V(2, 0, 0));
}

// Test that degenerate vectors normalise to (0, 1, 0) with their small
// length written and false answered.
TEST(GeometryUtils, NormalizeDegenerateVectors) {
  struct Row {
    V in;
    double length;
    bool ok;
    V out;
  } rows[] = {
      {{0, 0, 0}, 0, false, {0, 1, 0}},
      {{0, 0, 1e-30}, 1e-30, false, {0, 1, 0}},
      {{0, 0, 1e-25}, 1e-25, false, {0, 1, 0}},
      {{3, 0, 4}, 5, true, {0.6, 0, 0.8}},
  };
  for (const Row& row : rows) {
    V v = row.in;
    double length = -1;
    EXPECT_EQ(v.normalize(length), row.ok);
    EXPECT_EQ(length, row.length);
    EXPECT_EQ(v, row.out);
  }
}

// Test that opposite and equal unit vectors give exactly pi and 0.
TEST(GeometryUtils, AngleExtremes) {
  EXPECT_EQ(util::angleBetweenUnitVectors(V(1, 0, 0), V(-1, 0, 0)), 3.141592653589793);
  EXPECT_EQ(util::angleBetweenUnitVectors(V(1, 0, 0), V(1, 0, 0)), 0.0);
  EXPECT_DOUBLE_EQ(util::angleBetweenUnitVectors(V(1, 0, 0), V(0, 1, 0)), 3.141592653589793 / 2);
}

// Test the empty box, a single point and NaN coordinates, which never
// replace a bound.
TEST(GeometryUtils, BoundingBox) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  util::BoundingBox box{};
  EXPECT_EQ(util::computeBoundingBox(box, {}),
            (util::BoundingBox{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}));
  EXPECT_EQ(util::computeBoundingBox(box, {V(1, 2, 3)}), (util::BoundingBox{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(util::computeBoundingBox(box, {V(nan, 1, 1), V(2, nan, -2), V(0.5, 3, nan)}),
            (util::BoundingBox{0.5, 1, -2, 2, 3, 1}));
}

// Test the three kinds of line intersection and parallel lines.
TEST(GeometryUtils, IntersectLines) {
  const V p0(0, 0, 0), p1(1, 0, 0), q(0, 1, 1);
  struct Row {
    V d;
    int kind;
    bool ok;
    V point;
    double parameter;
  } rows[] = {
      {{0, 0, 1}, 1, true, {0, 0, 0}, 0},  {{0, 0, 1}, 2, true, {0, 1, 0}, -1}, {{0, 0, 1}, 0, false, {9, 9, 9}, 9},
      {{2, 0, 0}, 0, false, {9, 9, 9}, 9}, {{2, 0, 0}, 1, false, {9, 9, 9}, 9}, {{2, 0, 0}, 2, false, {9, 9, 9}, 9},
  };
  for (const Row& row : rows) {
    V point(9, 9, 9);
    double parameter = 9;
    EXPECT_EQ(util::intersectLines(p0, p1, q, row.d, row.kind, point, parameter), row.ok) << row.kind;
    EXPECT_EQ(point, row.point) << row.kind;
    EXPECT_EQ(parameter, row.parameter) << row.kind;
  }
  // Lines that really meet: kind 0 gives the point on line 1 and its distance.
  V point;
  double s = 0;
  EXPECT_TRUE(util::intersectLines(V(0, 0, 0), V(4, 0, 0), V(2, -1, 0), V(0, 3, 0), 0, point, s));
  EXPECT_EQ(point, V(2, 0, 0));
  EXPECT_EQ(s, 2);
  // A degenerate line 1 runs along (0, 1, 0).
  EXPECT_TRUE(util::intersectLines(V(1, 1, 1), V(1, 1, 1), V(0, 5, 1), V(1, 0, 0), 1, point, s));
  EXPECT_EQ(point, V(1, 5, 1));
}

// Test frames from normals: the fallback axis, right-handed orthonormal rows
// for modes 0-2 and the zero block of any other mode.
TEST(GeometryUtils, MakeFrameFromNormal) {
  M frame;
  util::makeFrameFromNormal(frame, V(1, 0, 0), 0);
  EXPECT_EQ(V(frame.at(0, 0), frame.at(0, 1), frame.at(0, 2)), V(0, 1, 0));
  EXPECT_EQ(V(frame.at(1, 0), frame.at(1, 1), frame.at(1, 2)), V(0, 0, 1));
  EXPECT_EQ(V(frame.at(2, 0), frame.at(2, 1), frame.at(2, 2)), V(1, 0, 0));

  std::mt19937_64 rng(3);
  std::normal_distribution<double> g;
  for (int c = 0; c < 300; ++c) {
    V n(g(rng), g(rng), g(rng));
    if (c % 50 == 0)
      n = V(0, 1e-5 * (c % 3), 1); // near world z: modes 2 and 0 differ in their fallback
    n.normalize();
    for (int mode = 0; mode < 3; ++mode) {
      util::makeFrameFromNormal(frame, n, mode);
      EXPECT_NEAR(determinant3(frame), 1.0, 1e-12) << "mode " << mode;
      const V normalRow = mode == 0 ? V(frame.at(2, 0), frame.at(2, 1), frame.at(2, 2))
                                    : V(frame.at(0, 0), frame.at(0, 1), frame.at(0, 2));
      EXPECT_EQ(normalRow, n) << "mode " << mode;
      for (int k : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(frame[k], 0.0);
      EXPECT_EQ(frame[15], 1.0);
    }
  }
  util::makeFrameFromNormal(frame, V(0, 0, 1), 3);
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(frame[k], 0.0) << k;
  EXPECT_EQ(frame[15], 1.0);
}

// Test the cofactor of a mirroring scale: det·inverse transpose, no division.
TEST(GeometryUtils, CofactorOfScale) {
  M scale;
  scale[0] = 2;
  scale[5] = -4;
  scale[10] = 0.5;
  M cofactor;
  util::cofactorMatrix4(scale, cofactor);
  EXPECT_EQ(cofactor[0], -2.0);
  EXPECT_EQ(cofactor[5], 1.0);
  EXPECT_EQ(cofactor[10], -8.0);
  EXPECT_EQ(cofactor[15], -4.0);
}

// Test the signed double area along a direction.
TEST(GeometryUtils, TripleProduct) {
  EXPECT_EQ(util::tripleProduct(V(0, 0, 0), V(2, 0, 0), V(0, 3, 0), V(0, 0, 1)), 6.0);
  EXPECT_EQ(util::tripleProduct(V(0, 0, 0), V(0, 3, 0), V(2, 0, 0), V(0, 0, 2)), -12.0);
}

std::string written(std::ostringstream& out, const V& v) {
  util::writeVector3(out, v);
  return out.str();
}

// Test the text form, and that a classic-imbued stream keeps it under
// foreign global locales.
TEST(GeometryUtils, WriteVector3) {
  {
    std::ostringstream out;
    EXPECT_EQ(written(out, V(1, 0.5, -2)), "(1, 0.5, -2)");
  }
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    std::ostringstream out;
    out.imbue(std::locale::classic());
    EXPECT_EQ(written(out, V(1234567, 0.5, -2)), "(1.23457e+06, 0.5, -2)");
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  std::ostringstream out;
  out.imbue(std::locale::classic());
  EXPECT_EQ(written(out, V(1, 0.5, -2)), "(1, 0.5, -2)");
  std::ostringstream german_;
  EXPECT_EQ(written(german_, V(1, 0.5, -2)), "(1, 0,5, -2)"); // the stream's own locale rules
}

} // namespace
