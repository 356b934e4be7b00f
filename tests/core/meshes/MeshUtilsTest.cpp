//===- tests/core/meshes/MeshUtilsTest.cpp - Coordinate and normal arrays --===//
#include "vrdx/MeshUtils.h"

#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Values = std::vector<double>;
using vrdx::MeshUtils::transformCoords;
using vrdx::MeshUtils::transformNormals;

Values scale(double x, double y, double z) {
  return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
}

Values translation(double x, double y, double z) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Test fixed images of coordinates and normals: scales, a singular scale
// whose normals fall back to (0, 1, 0) or keep their direction, the
// identity, and a translation that moves points but never normals.
TEST(MeshUtils, FixedImages) {
  struct Case {
    const char* what;
    Values matrix, coords, coordsImage, normals, normalsImage;
  };
  const Case cases[] = {
      {"scale (2, 1, 1)",
       scale(2, 1, 1),
       {1, 2, 3, -1, 0, 5},
       {2, 2, 3, -2, 0, 5},
       {1, 1, 0},
       {0.4472135954999579, 0.8944271909999159, 0}},
      {"singular scale (1, 0, 1)", scale(1, 0, 1), {1, 2, 3}, {1, 0, 3}, {0, 1, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}},
      {"identity", scale(1, 1, 1), {1, 2, 3}, {1, 2, 3}, {2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 0}},
      {"translation", translation(1, -2, 3), {0, 0, 0, 1, 1, 1}, {1, -2, 3, 2, -1, 4}, {0, 0, 1}, {0, 0, 1}},
      {"scale with a longer matrix",
       [] {
         Values m = scale(1, 3, 1);
         m.push_back(99);
         return m;
       }(),
       {1, 1, 1},
       {1, 3, 1},
       {0, 1, 0},
       {0, 1, 0}},
      {"empty arrays", scale(2, 2, 2), {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    Values coords = c.coords, normals = c.normals;
    transformCoords(coords, c.matrix);
    transformNormals(normals, c.matrix);
    EXPECT_EQ(coords, c.coordsImage) << c.what;
    EXPECT_EQ(normals, c.normalsImage) << c.what;
  }
}

// Test that a matrix of fewer than 16 values and arrays whose length is not
// a multiple of 3 are refused, with the array left as it was.
TEST(MeshUtils, ShortInputsAreRefused) {
  const std::string shortMatrix = "matrix must hold 16 values";
  const std::string partialTriple = "coordinate array length must be a multiple of 3";
  for (auto transform : {&transformCoords, &transformNormals}) {
    Values values{1, 2, 3, 4};
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { transform(values, scale(2, 2, 2)); }), partialTriple);
    EXPECT_EQ(values, (Values{1, 2, 3, 4}));
    values.pop_back();
    const Values fifteen(15, 1.0);
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { transform(values, fifteen); }), shortMatrix);
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { transform(values, {}); }), shortMatrix);
    EXPECT_EQ(values, (Values{1, 2, 3}));
  }
}

// numpy's images: points through the matrix, normals through its inverse
// transposed (with the same point formula), normalised.
const char* const kTransformOracle = R"PY(
import sys
import numpy as np
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    m = np.array(v[:16]).reshape(4, 4).T
    p = np.array(v[16:]).reshape(-1, 3)
    n_mat = np.linalg.inv(m).T
    points = p @ m[:3, :3].T + m[:3, 3]
    normals = p @ n_mat[:3, :3].T + n_mat[:3, 3]
    normals /= np.linalg.norm(normals, axis=1)[:, None]
    print(' '.join(repr(float(x)) for x in np.concatenate([points.reshape(-1), normals.reshape(-1)])))
)PY";

// Test that seeded coordinates through random affine and general matrices
// equal numpy's images, points and normals alike.
TEST(MeshUtils, TransformsEqualNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 rng(2026);
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  std::vector<Values> coords, normals;
  std::string input;
  for (int c = 0; c < 200; ++c) {
    Values matrix(16);
    for (double& x : matrix)
      x = value(rng);
    if (c % 2 == 0) {
      matrix[3] = matrix[7] = matrix[11] = 0.0;
      matrix[15] = 1.0;
    }
    Values points(3 * (1 + c % 7));
    for (double& x : points)
      x = value(rng);
    vrdtest::appendOracleNumbers(input, matrix);
    vrdtest::appendOracleNumbers(input, points);
    input.push_back('\n');
    coords.push_back(points);
    normals.push_back(points);
    transformCoords(coords.back(), matrix);
    transformNormals(normals.back(), matrix);
  }
  const Values reference = vrdtest::parseOracleNumbers(vrdtest::runPython(kTransformOracle, input));
  size_t next = 0;
  for (size_t c = 0; c < coords.size(); ++c) {
    for (const Values* ours : {&coords[c], &normals[c]}) {
      double largest = 1.0;
      for (double x : *ours)
        largest = std::max(largest, std::fabs(x));
      for (double x : *ours) {
        ASSERT_LT(next, reference.size());
        EXPECT_LE(std::fabs(x - reference[next++]), 1e-12 * largest) << "case " << c;
      }
    }
  }
  EXPECT_EQ(next, reference.size());
}

} // namespace
