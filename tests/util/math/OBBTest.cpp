//===- tests/util/math/OBBTest.cpp - Oriented boxes and their distance ----===//
#include "util/OBB.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using V = util::Vector3<double>;
using Box = util::OBB<double>;

util::Matrix<double> boxTransform(const V& c0, const V& c1, const V& c2, const V& origin) {
  util::Matrix<double> m;
  const V cols[4] = {c0, c1, c2, origin};
  for (int j = 0; j < 4; ++j) {
    m[4 * j] = cols[j].x, m[4 * j + 1] = cols[j].y, m[4 * j + 2] = cols[j].z;
    m[4 * j + 3] = j == 3 ? 1.0 : 0.0;
  }
  return m;
}

Box axisBox(const V& lo, const V& size) {
  return Box(boxTransform(V(size.x, 0, 0), V(0, size.y, 0), V(0, 0, size.z), lo));
}

/// A box that counts the support points asked of it.
class CountingBox : public Box {
public:
  using Box::Box;
  V support(const V& d) const override {
    ++mSupportCalls;
    return Box::support(d);
  }
  mutable int mSupportCalls = 0;
};

// Test the box made from a transform: centre the image of (½, ½, ½), unit
// axes and half extents; a zero column is flat, adds nothing to the centre
// and gets the axis (0, 1, 0).
TEST(OBB, FromTransform) {
  const Box flat(boxTransform(V(2, 0, 0), V(0, 4, 0), V(0, 0, 0), V(3, 5, 7)));
  EXPECT_EQ(flat.mCenter, V(3, 5, 7) + V(2, 0, 0) * 0.5 + V(0, 4, 0) * 0.5);
  EXPECT_EQ(flat.mHalfExtents[0], 1.0);
  EXPECT_EQ(flat.mHalfExtents[1], 2.0);
  EXPECT_EQ(flat.mHalfExtents[2], 0.0);
  EXPECT_EQ(flat.mAxes[0], V(1, 0, 0));
  EXPECT_EQ(flat.mAxes[2], V(0, 1, 0));
  // A flat axis contributes nothing to the support point.
  EXPECT_EQ(flat.support(V(1, 1, 1)), V(5, 9, 7));
  EXPECT_EQ(flat.support(V(1, -1, -1)), V(5, 5, 7));

  // The degenerate bound: 1.09e-5 is at or below it, exactly 1.1e-5 not.
  const Box shortAxis(boxTransform(V(1.09e-5, 0, 0), V(0, 1, 0), V(0, 0, 1), V(0, 0, 0)));
  EXPECT_EQ(shortAxis.mHalfExtents[0], 0.0);
  EXPECT_EQ(shortAxis.mCenter.x, 0.0);
  const Box boundAxis(boxTransform(V(1.1e-5, 0, 0), V(0, 1, 0), V(0, 0, 1), V(0, 0, 0)));
  EXPECT_GT(1.1e-5 * 1.1e-5, 1.2099999994445536e-10);
  EXPECT_DOUBLE_EQ(boundAxis.mHalfExtents[0], 0.55e-5);
  EXPECT_EQ(boundAxis.mAxes[0], V(1, 0, 0));

  // A direction perpendicular to an axis takes its + half.
  const Box cube = axisBox(V(0, 0, 0), V(2, 2, 2));
  EXPECT_EQ(cube.support(V(0, 0, 0)), V(2, 2, 2));
  EXPECT_EQ(cube.support(V(-1, 0, 0)), V(0, 2, 2));
  EXPECT_EQ(cube.support(V(0, -1, -0.0)), V(2, 0, 2));
}

// Test distances of axis-aligned pairs: apart, touching, overlapping.
TEST(OBB, DistanceCases) {
  const Box a = axisBox(V(0, 0, 0), V(1, 1, 1));
  const Box apart = axisBox(V(3, 0, 0), V(1, 1, 1));
  EXPECT_NEAR(a.distance(apart), 2.0, 1e-4);
  EXPECT_NEAR(apart.distance(a), 2.0, 1e-4);
  const Box diagonal = axisBox(V(2, 2, 2), V(1, 1, 1));
  EXPECT_NEAR(a.distance(diagonal), std::sqrt(3.0), 1e-4);
  EXPECT_EQ(a.distance(axisBox(V(1, 0, 0), V(1, 1, 1))), 0.0);        // face touching
  EXPECT_EQ(a.distance(axisBox(V(0.5, 0.2, 0.3), V(1, 1, 1))), 0.0);  // overlapping
  EXPECT_EQ(a.distance(axisBox(V(1 + 5e-5, 0, 0), V(1, 1, 1))), 0.0); // below 1e-4
  const double gap = a.distance(axisBox(V(1.001, 0.3, 0.2), V(1, 1, 1)));
  EXPECT_NEAR(gap, 0.001, 1e-4);
  EXPECT_GE(gap, 0.001 - 1e-12);
}

// Test that equal centres answer 0 without asking either box for a point.
TEST(OBB, EqualCentresAskNothing) {
  const CountingBox a(boxTransform(V(2, 0, 0), V(0, 2, 0), V(0, 0, 2), V(-1, -1, -1)));
  const CountingBox b(boxTransform(V(0.2, 0, 0), V(0, 0.2, 0), V(0, 0, 0.2), V(-0.1, -0.1, -0.1)));
  EXPECT_EQ(a.distance(b), 0.0);
  EXPECT_EQ(a.mSupportCalls + b.mSupportCalls, 0);
}

/// Not a convex at all: its support point runs away along a fixed line with
/// every call and sits on the side opposite the asked direction, so the
/// lower bound never catches up with the distance.
class RunawayPoints : public util::GJKConvex<double> {
public:
  V support(const V& d) const override {
    const double k = ++mCalls;
    V u = d;
    u.normalize();
    return V(2, 0, 2) - u - V(1, 0.6, 2) * k;
  }
  V center() const override { return V(0, 0, 10); }
  mutable int mCalls = 0;
};

// Test that a search that never settles answers -1 after exactly 50 steps.
TEST(OBB, NonConvergenceAnswersMinusOne) {
  const RunawayPoints a;
  const CountingBox origin(boxTransform(V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)));
  EXPECT_EQ(a.distance(origin), -1.0);
  EXPECT_EQ(a.mCalls, 50);
  EXPECT_EQ(origin.mSupportCalls, 50);
}

} // namespace
