//===- tests/util/math/OrientedFrameTest.cpp - Frames to Euler angles -----===//
#include "util/OrientedFrame.h"
#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;
using Angles = std::array<double, 3>;

std::array<V, 3> columnsOf(const Angles& a) {
  M r;
  util::rotationMatrixXYZ(r, a[0], a[1], a[2]);
  return {V(r[0], r[1], r[2]), V(r[4], r[5], r[6]), V(r[8], r[9], r[10])};
}

Angles frameAngles(const std::array<V, 3>& axes) {
  Angles a;
  util::computeOrientedFrame(axes[0], axes[1], axes[2], a[0], a[1], a[2]);
  return a;
}

double frameError(const std::array<V, 3>& axes, const Angles& a) {
  const std::array<V, 3> c = columnsOf(a);
  return (axes[0] - c[0]).length() + (axes[1] - c[1]).length() + (axes[2] - c[2]).length();
}

// Test the frames whose angles are fixed: the identity, and a quarter turn
// about y, which lies in the checked singular band and keeps its closed-form
// angles exactly.
TEST(OrientedFrame, SimpleFrames) {
  EXPECT_EQ(frameAngles({V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)}), (Angles{0, 0, 0}));

  const std::array<V, 3> quarterY = {V(0, 0, -1), V(0, 1, 0), V(1, 0, 0)};
  Angles direct;
  EXPECT_TRUE(util::computeOrientedFrameDirect(quarterY[0], quarterY[1], quarterY[2], direct[0], direct[1], direct[2]));
  EXPECT_EQ(direct, (Angles{0, 90, 0}));
  EXPECT_EQ(frameAngles(quarterY), (Angles{0, 90, 0}));
  EXPECT_EQ(columnsOf(frameAngles(quarterY)), quarterY);
  EXPECT_FALSE(util::computeOrientedFrameDirect(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), direct[0], direct[1], direct[2]));
}

// Test the choice among equivalent triples: each candidate wrapped once, the
// most near-zero components win, the earlier candidate on ties.
TEST(OrientedFrame, CanonicalizeChoosesAmongCandidates) {
  struct Row {
    Angles in, out;
  } rows[] = {
      {{10, 20, 30}, {10, 20, 30}},   // nothing simpler
      {{180, 0, 180}, {0, 180, 0}},   // second candidate, two zeros
      {{180, 0, 0}, {180, 0, 0}},     // (-180, 0, 0) ties and loses
      {{-180, 0, -180}, {0, 180, 0}}, // second and third tie: second
      {{540, 180, 540}, {0, 0, 0}},   // only the third wraps to zeros
      {{720, 0, 0}, {0, 0, 0}},       // fourth: 720 - 360 wraps to 0
      {{0, 0, 720}, {0, 0, 0}},       // fifth
      {{600, 0, 0}, {240, 0, 0}},     // wrapped once only; ties keep it
      {{1e-9, -1e-9, 45}, {1e-9, -1e-9, 45}},
      {{190, -200, 370}, {-170, 160, 10}}, // first candidate, wrapped
  };
  for (const Row& row : rows) {
    Angles a = row.in;
    util::canonicalizeEulerAngles(a[0], a[1], a[2]);
    EXPECT_EQ(a, row.out) << row.in[0] << " " << row.in[1] << " " << row.in[2];
  }
}

// Test that the angles of random rotations reproduce their axes, also in
// the band |z.z| < 1e-4 and at gimbal lock (ry = ±90).
TEST(OrientedFrame, RandomRotationsAreReproduced) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::uniform_real_distribution<double> tiny(-5e-3, 5e-3);
  int banded = 0;
  for (int round = 0; round < 6000; ++round) {
    Angles a = {angle(rng), angle(rng), angle(rng)};
    switch (round % 4) {
    case 1: a[0] = (round % 8 == 1 ? 90.0 : -90.0) + tiny(rng); break; // z.z = cos(ry)·cos(rx) near 0
    case 2: a[1] = (round % 8 == 2 ? 90.0 : -90.0) + tiny(rng); break; // near gimbal lock
    case 3: a[1] = (round % 8 == 3 ? 90.0 : -90.0); break;             // at gimbal lock
    default: break;
    }
    const std::array<V, 3> axes = columnsOf(a);
    if (std::fabs(axes[2].z) < 1e-4)
      ++banded;
    const Angles got = frameAngles(axes);
    const std::array<V, 3> back = columnsOf(got);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(back[k].x, axes[k].x, 1e-9) << round << " axis " << k;
      EXPECT_NEAR(back[k].y, axes[k].y, 1e-9) << round << " axis " << k;
      EXPECT_NEAR(back[k].z, axes[k].z, 1e-9) << round << " axis " << k;
    }
    for (double component : got) {
      EXPECT_LE(component, 180.0);
      EXPECT_GE(component, -180.0);
    }
  }
  EXPECT_GT(banded, 1000);
}

// Test that a frame no rotation reproduces (a mirror) in the checked band
// gets the better fitting of the closed form and the turned retry.
TEST(OrientedFrame, MirroredFrameKeepsTheBetterFit) {
  const std::array<V, 3> mirrored[] = {
      {V(1, 0, 0), V(0, 0, 1), V(0, 1, 0)},
      {V(0, 0, 1), V(0, 1, 0), V(1, 0, 0)},
      {V(0.6, 0.8, 0), V(0, 0, -1), V(0.8, -0.6, 0)},
  };
  for (const std::array<V, 3>& axes : mirrored) {
    Angles direct;
    ASSERT_TRUE(util::computeOrientedFrameDirect(axes[0], axes[1], axes[2], direct[0], direct[1], direct[2]));
    const double directError = frameError(axes, direct);
    ASSERT_GT(directError, 0.1);
    EXPECT_LE(frameError(axes, frameAngles(axes)), directError + 1e-12);
  }
}

} // namespace
