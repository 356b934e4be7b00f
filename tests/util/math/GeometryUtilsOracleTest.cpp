//===- tests/util/math/GeometryUtilsOracleTest.cpp - Against numpy/scipy --===//
#include "util/GeometryUtils.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCases = 200;

void appendNumber(std::string& out, double x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), x);
  out.append(buffer, result.ptr);
  out.push_back(' ');
}

void appendMatrix(std::string& out, const util::Matrix<double>& m) {
  for (int k = 0; k < 16; ++k)
    appendNumber(out, m[k]);
}

std::vector<double> parseNumbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  std::string token;
  while (in >> token) {
    double x = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), x);
    if (result.ec != std::errc())
      throw std::runtime_error("bad oracle number: " + token);
    values.push_back(x);
  }
  return values;
}

util::Matrix<double> randomOracleMatrix(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  util::Matrix<double> m;
  for (int k = 0; k < 16; ++k)
    m[k] = value(rng);
  return m;
}

// Largest |a - b| / max(1, |b|) over the 16 elements.
double maxRelativeDifference(const util::Matrix<double>& a, const double* b) {
  double worst = 0;
  for (int k = 0; k < 16; ++k)
    worst = std::max(worst, std::fabs(a[k] - b[k]) / std::max(1.0, std::fabs(b[k])));
  return worst;
}

// Python side of the matrix cases: each input line is "op v..." with
// matrices in column-major order; each output line the 16 reference values.
const char* const kMatrixOracle = R"PY(
import sys
import numpy as np
from scipy.spatial.transform import Rotation

def mat(values):
    return np.array(values, dtype=float).reshape(4, 4).T

def rotation(rx, ry, rz):
    r = np.eye(4)
    r[:3, :3] = Rotation.from_euler('xyz', [rx, ry, rz], degrees=True).as_matrix()
    return r

for line in sys.stdin:
    parts = line.split()
    op, v = parts[0], [float(x) for x in parts[1:]]
    if op == 'mul':
        out = mat(v[:16]) @ mat(v[16:32])
    elif op == 'translate':
        t = np.eye(4)
        t[:3, 3] = v[16:19]
        out = mat(v[:16]) @ t
    elif op == 'rotate':
        out = mat(v[:16]) @ rotation(*v[16:19])
    elif op == 'rotation':
        out = rotation(*v[:3])
    elif op == 'cofactor':
        m = mat(v[:16])
        out = np.linalg.det(m) * np.linalg.inv(m).T
    print(' '.join(repr(float(x)) for x in out.T.reshape(16)))
)PY";

class GeometryUtilsOracle : public ::testing::Test {
protected:
  void SetUp() override { VRD_REQUIRE_PYTHON(); }
};

// One oracle line per computed matrix: "op", the matrix operands, the numbers.
struct MatrixCases {
  std::string input;
  std::vector<util::Matrix<double>> ours;
  std::vector<std::pair<const char*, double>> bounds; // routine name, relative bound

  void add(const char* op, const char* routine, double bound, const util::Matrix<double>& result,
           std::initializer_list<const util::Matrix<double>*> operands, std::initializer_list<double> numbers) {
    input += op;
    input += ' ';
    for (const util::Matrix<double>* m : operands)
      appendMatrix(input, *m);
    for (double x : numbers)
      appendNumber(input, x);
    input += '\n';
    ours.push_back(result);
    bounds.emplace_back(routine, bound);
  }
};

// Test that products, right-multiplying composition, Euler rotations and
// cofactor matrices equal numpy/scipy on random inputs.
TEST_F(GeometryUtilsOracle, MatrixRoutinesEqualNumpy) {
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> angle(-360.0, 360.0);
  MatrixCases cases;
  for (int c = 0; c < kCases; ++c) {
    const util::Matrix<double> a = randomOracleMatrix(rng);
    const util::Matrix<double> b = randomOracleMatrix(rng);
    util::Matrix<double> product;
    cases.add("mul", "multiplyMatrix4", 1e-12, util::multiplyMatrix4(product, a, b), {&a, &b}, {});

    const util::Vector3<double> p(a[0], b[1], a[2]);
    util::Matrix<double> translated = a;
    cases.add("translate", "translateMatrix4", 1e-12, util::translateMatrix4(translated, p), {&a}, {p.x, p.y, p.z});

    const util::Vector3<double> r(angle(rng), angle(rng), angle(rng));
    util::Matrix<double> rotated = a;
    cases.add("rotate", "rotateMatrix4XYZ", 1e-12, util::rotateMatrix4XYZ(rotated, r), {&a}, {r.x, r.y, r.z});

    util::Matrix<double> rotation;
    cases.add("rotation", "rotationMatrixXYZ", 1e-14, util::rotationMatrixXYZ(rotation, r.x, r.y, r.z), {},
              {r.x, r.y, r.z});

    // Bound 0: compared relative to the largest element instead (below).
    util::Matrix<double> cofactor;
    cases.add("cofactor", "cofactorMatrix4", 0, util::cofactorMatrix4(a, cofactor), {&a}, {});
  }
  const std::vector<util::Matrix<double>>& ours = cases.ours;
  const auto& tolerance = cases.bounds;
  const std::vector<double> reference = parseNumbers(vrdtest::runPython(kMatrixOracle, cases.input));
  ASSERT_EQ(reference.size(), ours.size() * 16);
  for (size_t n = 0; n < ours.size(); ++n) {
    const double* ref = reference.data() + 16 * n;
    if (tolerance[n].second == 0) {
      // det·inv is computed by numpy through an LU factorisation: compare
      // relative to the matrix's largest element.
      double scale = 0;
      for (int k = 0; k < 16; ++k)
        scale = std::max(scale, std::fabs(ref[k]));
      for (int k = 0; k < 16; ++k)
        EXPECT_LE(std::fabs(ours[n][k] - ref[k]), 1e-12 * scale) << "cofactorMatrix4 case " << n << " element " << k;
      continue;
    }
    EXPECT_LE(maxRelativeDifference(ours[n], ref), tolerance[n].second) << tolerance[n].first << " case " << n;
  }
}

// Python side of the angle cases: the angle between the two double vectors
// of each line, independent of their lengths. Cross and dot products are
// formed in 60-digit decimals (the cross product cancels most digits near 0
// and pi), then atan2 runs in numpy.longdouble.
const char* const kAngleOracle = R"PY(
import sys
from decimal import Decimal, getcontext
import numpy as np
getcontext().prec = 60
for line in sys.stdin:
    v = [Decimal(float(x)) for x in line.split()]
    a, b = v[:3], v[3:]
    c = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
    s = (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]).sqrt()
    d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
    angle = np.arctan2(np.longdouble(str(s)), np.longdouble(str(d)))
    print(repr(float(angle)))
)PY";

util::Vector3<double> randomUnit(std::mt19937_64& rng) {
  std::normal_distribution<double> g;
  util::Vector3<double> v(g(rng), g(rng), g(rng));
  v.normalize();
  return v;
}

// Test that the angle between unit vectors keeps a relative error below
// 1e-14 near 0 and near pi, where acos of the dot product fails.
TEST_F(GeometryUtilsOracle, AngleBetweenUnitVectorsIsAccurateNearZeroAndPi) {
  constexpr double kPi = 3.141592653589793;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> exponent(-9.0, -3.0);
  std::string input;
  std::vector<double> ours, viaAcos;
  for (int c = 0; c < 2 * kCases; ++c) {
    const double small = std::pow(10.0, exponent(rng));
    const double theta = (c % 2 == 0) ? small : kPi - small;
    const util::Vector3<double> a = randomUnit(rng);
    util::Vector3<double> u = a.cross(randomUnit(rng));
    u.normalize();
    util::Vector3<double> b = a * std::cos(theta) + u * std::sin(theta);
    b.normalize();
    for (double x : {a.x, a.y, a.z, b.x, b.y, b.z})
      appendNumber(input, x);
    input += '\n';
    ours.push_back(util::angleBetweenUnitVectors(a, b));
    viaAcos.push_back(std::acos(std::max(-1.0, std::min(1.0, a.dot(b)))));
  }
  const std::vector<double> reference = parseNumbers(vrdtest::runPython(kAngleOracle, input));
  ASSERT_EQ(reference.size(), ours.size());
  double worstAcos = 0;
  for (size_t n = 0; n < ours.size(); ++n) {
    EXPECT_LE(std::fabs(ours[n] - reference[n]) / reference[n], 1e-14) << "case " << n << " angle " << reference[n];
    worstAcos = std::max(worstAcos, std::fabs(viaAcos[n] - reference[n]));
  }
  // The cases are hard ones: the naive form misses by far more.
  EXPECT_GT(worstAcos, 1e-8);
}

} // namespace
