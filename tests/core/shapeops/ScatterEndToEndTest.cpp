//===- tests/core/shapeops/ScatterEndToEndTest.cpp - scatter through vrd::generate ===//
//
// The rules of tests/data/srb/Scatter.java over the unit square; the encode
// step reads the point shapes through the shape views: their scope and
// seed against the Python replay of the generator, their orientation
// against the surface they lie on, the run that the draw limit ends.
//
//===----------------------------------------------------------------------===//
#include "ScatterOracle.h"
#include "ScatterTrees.h"

#include "support/FunctionEncoder.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"

#include "vrdx/SRLError.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace scatterendtoend {

using V = util::Vector3<double>;
using scattertrees::points;
using scattertrees::Seen;
using scattertrees::walk;

class ScatterEndToEnd : public ::testing::Test {
protected:
  ScatterEndToEnd() : mRun(L"com.ostrell.vrd.test.ScatterEncoder", "Scatter") {}

  std::vector<Seen> generate(const wchar_t* rule, vrd::Status expected = vrd::STATUS_OK) {
    std::vector<Seen> tree;
    const vrd::Status status =
        mRun.generate(rule, [&](vrdx::GenerateContext& context, size_t index) { tree = walk(context, index); });
    EXPECT_EQ(status, expected);
    return tree;
  }

  vrdtest::FunctionEncoderRun mRun;
};

void expectReplayed(const std::vector<Seen>& tree, const std::vector<double>& oracle, size_t n) {
  const std::vector<Seen> leaves = points(tree);
  ASSERT_EQ(leaves.size(), n);
  ASSERT_EQ(oracle.size(), 3 * n + 3 + n);
  for (size_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(leaves[i].position[k], oracle[3 * i + k], 1e-12) << "point " << i << " axis " << k;
    EXPECT_EQ(leaves[i].size, V(0, 0, 0));
    EXPECT_EQ(leaves[i].rotation, V(0, 0, 0));
    EXPECT_EQ(leaves[i].seed, static_cast<int32_t>(oracle[3 * n + 3 + i])) << "point " << i;
  }
}

scatteroracle::ReplayJob turnedBox(const Seen& root) {
  scatteroracle::ReplayJob job;
  job.state = static_cast<uint32_t>(root.seed);
  job.size = V(10, 5, 3);
  // The root shows the lot as it came: t moves its scope from there.
  job.position = root.position + V(1, 2, 3);
  job.rotation = V(30, 45, 0);
  return job;
}

// Test the exact points of the turned 10 x 5 x 3 scope, uniform and
// gaussian around the bottom, and the seeds of the shapes made from them.
TEST_F(ScatterEndToEnd, ScopePointsAndSeedsEqualTheReplay) {
  ASSERT_TRUE(mRun.started());
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  const std::vector<Seen> uniform = generate(L"Default$Uniform");
  ASSERT_FALSE(uniform.empty());
  EXPECT_EQ(uniform.front().rotation, V(0, 0, 0));
  expectReplayed(uniform, scatteroracle::replay(turnedBox(uniform.front()), 10, "uniform", V(), V(), true), 10);
  const std::vector<Seen> gauss = generate(L"Default$Gauss");
  ASSERT_FALSE(gauss.empty());
  expectReplayed(gauss,
                 scatteroracle::replay(turnedBox(gauss.front()), 5, "normal", V(5, 0, 1.5), V(2, 1, 0.6), true), 5);
  // The same rule again gives the same tree.
  const std::vector<Seen> again = generate(L"Default$Gauss");
  ASSERT_EQ(again.size(), gauss.size());
  for (size_t i = 0; i < gauss.size(); ++i) {
    EXPECT_EQ(again[i].position, gauss[i].position);
    EXPECT_EQ(again[i].seed, gauss[i].seed);
  }
}

// Test a scope of height 0: three points within 1e-5 of its xz plane, their
// shapes of zero size and rotation; a count of 0.4 makes none.
TEST_F(ScatterEndToEnd, FlatScopeAndNoCount) {
  ASSERT_TRUE(mRun.started());
  const std::vector<Seen> tree = generate(L"Default$Flat");
  const std::vector<Seen> flat = points(tree);
  ASSERT_EQ(flat.size(), 3u);
  for (const Seen& s : flat) {
    EXPECT_GE(s.position.y - tree.front().position.y, 0.0);
    EXPECT_LE(s.position.y - tree.front().position.y, 1e-5);
    EXPECT_EQ(s.size, V(0, 0, 0));
    EXPECT_EQ(s.rotation, V(0, 0, 0));
  }
  const std::vector<Seen> zero = generate(L"Default$Zero");
  ASSERT_FALSE(zero.empty());
  EXPECT_TRUE(points(zero).empty());
  ASSERT_EQ(zero.front().errors.size(), 1u);
  EXPECT_NE(zero.front().errors[0].find(
                L"Processor::scatter(): number of points is zero, aborting execution."),
            std::wstring::npos);
}

// Test surface points on the extruded lot: each shape's rotation turns the
// y axis into the outward normal of the box side its point lies on.
TEST_F(ScatterEndToEnd, SurfacePointsFaceOutward) {
  ASSERT_TRUE(mRun.started());
  const std::vector<Seen> tree = generate(L"Default$Surface");
  const std::vector<Seen> surface = points(tree);
  ASSERT_EQ(surface.size(), 60u);
  for (const Seen& s : surface) {
    util::Matrix<double> rotation;
    util::rotationMatrixXYZ(rotation, s.rotation.x, s.rotation.y, s.rotation.z);
    V up;
    rotation.transformDirection(up, V(0, 1, 0));
    // The outward normal of the side the point is on. The lot's corners
    // run clockwise seen from above, so it faces down and extrudes down:
    // the box is [0, 1] x [-2, 0] x [0, 1] from the lot's scope origin.
    const V p = s.position - tree.front().position;
    V normal;
    const double sides[6] = {p.x, 1 - p.x, p.y + 2, -p.y, p.z, 1 - p.z};
    int nearest = 0;
    for (int k = 1; k < 6; ++k)
      if (std::fabs(sides[k]) < std::fabs(sides[nearest]))
        nearest = k;
    ASSERT_LT(std::fabs(sides[nearest]), 1e-9) << p.x << " " << p.y << " " << p.z;
    normal[nearest / 2] = nearest % 2 == 0 ? -1.0 : 1.0;
    EXPECT_NEAR((up - normal).length(), 0.0, 1e-12) << p.x << " " << p.y << " " << p.z;
  }
}

// Test gaussian volume points inside the extruded lot.
TEST_F(ScatterEndToEnd, VolumePointsInside) {
  ASSERT_TRUE(mRun.started());
  const std::vector<Seen> tree = generate(L"Default$Volume");
  const std::vector<Seen> volume = points(tree);
  ASSERT_EQ(volume.size(), 200u);
  for (const Seen& s : volume) {
    const V p = s.position - tree.front().position;
    EXPECT_TRUE(p.x > 0 && p.x < 1 && p.y > -2 && p.y < 0 && p.z > 0 && p.z < 1) << p.x << " " << p.y << " " << p.z;
  }
}

// Test the draw limit: the error ends the run of the shape, which makes no
// point shapes.
TEST_F(ScatterEndToEnd, DrawLimitEndsTheRun) {
  ASSERT_TRUE(mRun.started());
  const std::vector<Seen> tree = generate(L"Default$Limit");
  ASSERT_FALSE(tree.empty());
  EXPECT_TRUE(points(tree).empty());
  ASSERT_EQ(tree.front().errors.size(), 1u);
  EXPECT_NE(tree.front().errors[0].find(L"Generation failed: 'normalRandInScope() : MAX_ITER reached, aborting!!"),
            std::wstring::npos);
}

} // namespace scatterendtoend
