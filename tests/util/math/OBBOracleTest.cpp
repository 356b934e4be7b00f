//===- tests/util/math/OBBOracleTest.cpp - Box distances against CGAL -----===//
#include "CgalPolytopeDistanceOracle.h"
#include "util/OBB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using V = util::Vector3<double>;

/// A random rotation (unit quaternion) scaled per axis and moved to \p at,
/// as the transform of the unit cube.
util::Matrix<double> randomBox(std::mt19937_64& rng, const V& extents, const V& at) {
  std::normal_distribution<double> g(0.0, 1.0);
  double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  w /= n, x /= n, y /= n, z /= n;
  const V axes[3] = {V(1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)),
                     V(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)),
                     V(2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))};
  util::Matrix<double> m;
  for (int c = 0; c < 3; ++c) {
    const V col = axes[c] * extents[c];
    m[4 * c] = col.x, m[4 * c + 1] = col.y, m[4 * c + 2] = col.z, m[4 * c + 3] = 0.0;
  }
  // Moved so that the box is centred on at.
  const V corner = at - (V(m[0], m[1], m[2]) + V(m[4], m[5], m[6]) + V(m[8], m[9], m[10])) * 0.5;
  m[12] = corner.x, m[13] = corner.y, m[14] = corner.z, m[15] = 1.0;
  return m;
}

std::vector<std::array<double, 3>> corners(const util::Matrix<double>& m) {
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i < 8; ++i) {
    const double a = i & 1, b = (i >> 1) & 1, c = (i >> 2) & 1;
    out.push_back({m[12] + a * m[0] + b * m[4] + c * m[8], m[13] + a * m[1] + b * m[5] + c * m[9],
                   m[14] + a * m[2] + b * m[6] + c * m[10]});
  }
  return out;
}

// Test the GJK distance of random box pairs against CGAL's exact polytope
// distance over their corners: ours is 0 or within [exact, exact + 1e-4];
// overlapping interiors give exactly 0; pairs 2e-4 or more apart never 0.
TEST(OBBOracle, DistanceMatchesExactPolytopeDistance) {
  std::mt19937_64 rng(20111);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), logExtent(-3.0, 2.0);
  int unconverged = 0, zeros = 0, overlapping = 0;
  for (int i = 0; i < 1000; ++i) {
    V ea(std::pow(10.0, logExtent(rng)), std::pow(10.0, logExtent(rng)), std::pow(10.0, logExtent(rng)));
    V eb(std::pow(10.0, logExtent(rng)), std::pow(10.0, logExtent(rng)), std::pow(10.0, logExtent(rng)));
    const int kind = i % 5;
    if (kind == 1) // flat
      ea[rng() % 3] = 0.0;
    const V ca(unit(rng), unit(rng), unit(rng));
    util::Matrix<double> ma = randomBox(rng, ea, ca);
    util::Matrix<double> mb;
    if (kind == 2) { // overlapping: b's centre well inside a
      const util::OBB<double> a(ma);
      V at = a.mCenter;
      for (int k = 0; k < 3; ++k)
        at += a.mAxes[k] * (0.5 * a.mHalfExtents[k] * unit(rng));
      mb = randomBox(rng, eb, at);
    } else if (kind == 3) { // a's face translated along its axis: touching or 1e-5 apart
      mb = ma;
      const int axis = int(rng() % 3);
      const V col(ma[4 * axis], ma[4 * axis + 1], ma[4 * axis + 2]);
      const double gap = rng() % 2 == 0 ? 0.0 : 1e-5;
      const double len = col.length();
      const V shift = len > 0 ? col * (1.0 + gap / len) : V(0, 0, 0);
      mb[12] += shift.x, mb[13] += shift.y, mb[14] += shift.z;
    } else {
      const double spread = std::max({ea.x, ea.y, ea.z, eb.x, eb.y, eb.z});
      mb = randomBox(rng, eb, ca + V(unit(rng), unit(rng), unit(rng)) * spread);
    }
    const util::OBB<double> a(ma), b(mb);
    const double ours = a.distance(b);
    const double exact = vrdtest::cgalPolytopeDistance(corners(ma), corners(mb));
    if (ours == -1.0) {
      ++unconverged;
      continue;
    }
    if (ours == 0.0) {
      ++zeros;
      EXPECT_LT(exact, 2e-4) << i;
    } else {
      EXPECT_GE(ours, exact - 1e-12 * std::max(1.0, exact)) << i;
      EXPECT_LE(ours, exact + 1e-4 + 1e-12 * std::max(1.0, exact)) << i;
    }
    if (kind == 2 && ea.x * ea.y * ea.z > 0.0) {
      ++overlapping;
      EXPECT_EQ(ours, 0.0) << i;
    }
  }
  EXPECT_GT(zeros, 300);
  EXPECT_EQ(overlapping, 200);
  EXPECT_LE(unconverged, 5) << "searches that did not settle";
  RecordProperty("unconverged", unconverged);
  std::printf("OBB oracle: %d of 1000 searches did not settle\n", unconverged);
}

} // namespace
