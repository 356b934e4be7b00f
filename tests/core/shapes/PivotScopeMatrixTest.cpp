//===- tests/core/shapes/PivotScopeMatrixTest.cpp - Scope box transform ---===//
#include "core/shapes/Shape.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec3 = util::Vector3<double>;

// Test that a record with all five vectors zero gives diag(1e-5, 1e-5, 1e-5,
// 1) exactly, and that a quarter turn of the pivot about z carries the scaled
// x axis onto y without rounding residue.
TEST(PivotScopeMatrix, ExactCases) {
  Shape zero;
  for (Vec3* v :
       {&zero.mScopeSize, &zero.mScopePosition, &zero.mScopeRotation, &zero.mPivotPosition, &zero.mPivotOrientation})
    *v = Vec3(0, 0, 0);
  util::Matrix<double> m;
  for (size_t i = 0; i < 16; ++i)
    m[i] = 42.0; // every element must be written
  EXPECT_EQ(&m, &zero.getPivotScopeMatrixScaled(m));
  for (size_t i = 0; i < 16; ++i)
    EXPECT_EQ(i == 15 ? 1.0 : (i % 5 == 0 ? 1e-5 : 0.0), m[i]) << i;

  Shape turned;
  turned.mPivotOrientation = Vec3(0, 0, 90);
  turned.mScopeSize = Vec3(2, 1, 1);
  turned.getPivotScopeMatrixScaled(m);
  EXPECT_EQ(0.0, m[0]);
  EXPECT_EQ(2.0, m[1]);
  EXPECT_EQ(0.0, m[2]);
  EXPECT_EQ(0.0, m[3]);
}

// Test on seeded random records that the result is numpy's product of the
// record's pivot matrix and scaled scope matrix.
TEST(PivotScopeMatrix, EqualsTheProductOfPivotAndScope) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 random(116);
  std::uniform_real_distribution<double> angle(-360.0, 360.0), coordinate(-100.0, 100.0), size(-20.0, 20.0);
  std::vector<Shape> shapes(200);
  std::string input;
  for (Shape& s : shapes) {
    for (size_t a = 0; a < 3; ++a) {
      s.mPivotPosition[a] = coordinate(random);
      s.mPivotOrientation[a] = angle(random);
      s.mScopePosition[a] = coordinate(random);
      s.mScopeRotation[a] = angle(random);
      s.mScopeSize[a] = random() % 8 == 0 ? 0.0 : size(random);
    }
    const util::Matrix<double> pivot = s.getPivotMatrix();
    const util::Matrix<double> scope = s.getScopeMatrixScaled();
    vrdtest::appendOracleNumbers(input, pivot.data(), 16);
    vrdtest::appendOracleNumbers(input, scope.data(), 16);
    input += '\n';
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(R"(
import sys
import numpy as np
out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    p = np.array(v[:16]).reshape(4, 4).T
    s = np.array(v[16:]).reshape(4, 4).T
    out.extend(repr(float(x)) for x in (p @ s).T.reshape(16))
print(' '.join(out))
)",
                                                                                      input));
  ASSERT_EQ(shapes.size() * 16, expected.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    util::Matrix<double> m;
    shapes[i].getPivotScopeMatrixScaled(m);
    for (size_t k = 0; k < 16; ++k) {
      const double e = expected[16 * i + k];
      EXPECT_NEAR(e, m[k], 1e-12 * std::max(1.0, std::fabs(e))) << "record " << i << " element " << k;
    }
  }
}

} // namespace
