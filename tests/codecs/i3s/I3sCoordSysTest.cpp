//===- tests/codecs/i3s/I3sCoordSysTest.cpp - The scene frame -------------===//
//
// Local and global scenes over a host whose coordinate query records its
// calls and answers the core's default mapping (or a host in feet); the
// quaternion helpers against scipy and numpy; the global orientation against
// its steps evaluated independently in Python.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SCoordSys.h"

#include "support/NullCallbacks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using i3s::Quaternion;
using i3s::Vector3;

// Answers the core's default mapping (scaled by \p feet for selectors 0 and 1) and records each query.
class CoordinateHost : public vrdtest::NullCallbacksOf<vrd::Callbacks> {
public:
  explicit CoordinateHost(double scale = 1.0) : mScale(scale) {}
  double srlGetCoord(size_t index, CoordSelector selector, double x, double y, double z, vrd::Status* stat) override {
    ++queries;
    allForShapeZero = allForShapeZero && index == 0;
    allWithoutStatus = allWithoutStatus && stat == nullptr;
    const double value = vrd::Callbacks::srlGetCoord(index, selector, x, y, z, nullptr);
    return selector <= COORD_PROJECTED_Y ? value * mScale : value;
  }
  int queries = 0;
  bool allForShapeZero = true;
  bool allWithoutStatus = true;

private:
  double mScale;
};

void expectNear(const Vector3& expected, const Vector3& actual, double tolerance = 1e-12) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(expected[i], actual[i], tolerance) << i;
}

// Test a local scene over the default mapping and over a host in feet: positions, the lazy unit scale
// (two queries, asked once), lengths, the texts, and that every query is for shape 0 without status.
TEST(I3sCoordSys, LocalScene) {
  CoordinateHost host;
  I3SCoordSys local(host, true, L"2056", L"IGNF");
  EXPECT_EQ((Vector3{3.0, -5.0, 4.0}), local.toScenePosition({3.0, 4.0, 5.0}));
  EXPECT_EQ(4, host.queries); // x, y and the two of the unit scale
  EXPECT_EQ((Vector3{1.0, -2.0, 7.0}), local.toScenePosition({1.0, 7.0, 2.0}));
  EXPECT_EQ(6, host.queries);
  EXPECT_EQ(2.5, local.toSceneLength({0, 0, 0}, 2.5));
  EXPECT_EQ(6, host.queries);
  EXPECT_EQ("meter", local.getLinearUnit());
  EXPECT_EQ("vertex-reference-frame", local.getNormalReferenceFrame());
  EXPECT_EQ(L"2056", local.getWkid());
  EXPECT_EQ(L"IGNF", local.getAuthority());
  EXPECT_TRUE(host.allForShapeZero);
  EXPECT_TRUE(host.allWithoutStatus);

  CoordinateHost feet(3.28);
  I3SCoordSys inFeet(feet, true, L"2056", L"EPSG");
  EXPECT_EQ("feet", inFeet.getLinearUnit());
  const Vector3 p = inFeet.toScenePosition({1.0, 10.0, 2.0});
  EXPECT_DOUBLE_EQ(3.28, p[0]);
  EXPECT_DOUBLE_EQ(-6.56, p[1]);
  EXPECT_DOUBLE_EQ(10.0 * (3.28 * 2.0 - 3.28 * 1.0), p[2]);
  EXPECT_DOUBLE_EQ(2.0 * (3.28 * 2.0 - 3.28 * 1.0), inFeet.toSceneLength({0, 0, 0}, 2.0));
}

// Test that a unit scale of 0 is measured again at the next need.
TEST(I3sCoordSys, UnitScaleIsRecomputedWhileZero) {
  class FlatHost : public CoordinateHost {
  public:
    double srlGetCoord(size_t index, CoordSelector selector, double x, double y, double z, vrd::Status* stat) override {
      ++queries;
      (void)index;
      (void)stat;
      (void)y;
      (void)z;
      return selector == COORD_PROJECTED_X && x > 10.0 ? x : 0.0;
    }
  };
  FlatHost host;
  I3SCoordSys local(host, true, L"1", L"EPSG");
  EXPECT_EQ(0.0, local.toSceneLength({0, 0, 0}, 1.0)); // G(0, 1, 0, 0) - G(0, 0, 0, 0) = 0
  EXPECT_EQ(2, host.queries);
  EXPECT_EQ(0.0, local.toSceneLength({0, 0, 0}, 1.0));
  EXPECT_EQ(4, host.queries);
  EXPECT_EQ(1.0, local.toSceneLength({11.0, 0, 0}, 1.0)); // 12 - 11
  EXPECT_EQ(6, host.queries);
  EXPECT_EQ(2.0, local.toSceneLength({0, 0, 0}, 2.0)); // kept once known
  EXPECT_EQ(6, host.queries);
}

// Test a global scene: (longitude, latitude, y) and the fixed texts whatever was configured; normals
// incl. the vertical fallback that keeps downward normals down.
TEST(I3sCoordSys, GlobalScene) {
  CoordinateHost host;
  I3SCoordSys global(host, false, L"2056", L"IGNF");
  const Vector3 p = {100.0, 20.0, -300.0};
  const Vector3 s = global.toScenePosition(p);
  EXPECT_EQ(host.srlGetCoord(0, vrd::Callbacks::COORD_LONGITUDE, 100, 20, -300, nullptr), s[0]);
  EXPECT_EQ(host.srlGetCoord(0, vrd::Callbacks::COORD_LATITUDE, 100, 20, -300, nullptr), s[1]);
  EXPECT_EQ(20.0, s[2]);
  EXPECT_EQ(L"4326", global.getWkid());
  EXPECT_EQ(L"EPSG", global.getAuthority());
  EXPECT_EQ("meter", global.getLinearUnit());
  EXPECT_EQ("east-north-up", global.getNormalReferenceFrame());

  CoordinateHost local;
  I3SCoordSys localScene(local, true, L"1", L"EPSG");
  EXPECT_EQ((Vector3{1, 0, 0}), localScene.toSceneNormal({1, 0, 0}, p, {0, 0}));
  EXPECT_EQ((Vector3{0, 1, 0}), localScene.toSceneNormal({0, 0, -1}, p, {0, 0}));

  const std::array<double, 2> reference = {s[0], s[1]};
  EXPECT_EQ((Vector3{0, 0, 1}), global.toSceneNormal({0, 1, 0}, p, reference));
  EXPECT_EQ((Vector3{0, 0, -1}), global.toSceneNormal({0, -1, 0}, p, reference));
  EXPECT_EQ((Vector3{0, 0, -1}), global.toSceneNormal({0.005, -0.99999, 0.0}, p, reference));

  // A tilted normal: the horizontal part along the displaced point's movement, unit length.
  const Vector3 n = {0.6, 0.0, -0.8};
  const Vector3 r = global.toSceneNormal(n, p, reference);
  const double lambda = host.srlGetCoord(0, vrd::Callbacks::COORD_LONGITUDE, 100.6, 20, -300.8, nullptr);
  const double phi = host.srlGetCoord(0, vrd::Callbacks::COORD_LATITUDE, 100.6, 20, -300.8, nullptr);
  const double dPhi = phi - reference[1];
  const double dLambda = (lambda - reference[0]) * std::cos(reference[1] * M_PI / 180.0);
  const double k = std::sqrt(1.0 / (dPhi * dPhi + dLambda * dLambda));
  expectNear({k * dLambda, k * dPhi, 0.0}, r);
  EXPECT_NEAR(1.0, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), 1e-12);

  // No horizontal movement: the displaced point maps onto the reference; the vertical fallback, no NaN.
  class StillHost : public CoordinateHost {
  public:
    double srlGetCoord(size_t, CoordSelector, double, double, double, vrd::Status*) override { return 5.0; }
  };
  StillHost still;
  I3SCoordSys stillScene(still, false, L"1", L"EPSG");
  EXPECT_EQ((Vector3{0, 0, 1}), stillScene.toSceneNormal({0.6, 0.1, 0.0}, p, {5.0, 5.0}));
  EXPECT_EQ((Vector3{0, 0, -1}), stillScene.toSceneNormal({0.6, -0.1, 0.0}, p, {5.0, 5.0}));
}

// Test quaternionFromBasis on fixed cases and on 500 seeded rotations per branch against scipy (up to
// sign), and multiplyQuaternions against numpy's Hamilton product.
TEST(I3sCoordSys, QuaternionsAgainstScipy) {
  EXPECT_EQ((Quaternion{0, 0, 0, 1}), i3s::quaternionFromBasis({1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
  EXPECT_EQ((Quaternion{-1, 0, 0, 0}), i3s::quaternionFromBasis({1, 0, 0}, {0, -1, 0}, {0, 0, -1}));
  VRD_REQUIRE_PYTHON_MODULE("scipy", "python3-scipy");
  // Rotations drawn by scipy; each basis is one matrix's columns. Half are turned by 180 degrees
  // about x, y or z so that every branch (trace > 0 and the three diagonal cases) is reached.
  const std::string script = R"PY(
import numpy as np, sys
from scipy.spatial.transform import Rotation as R
rng = np.random.default_rng(77)
out = []
count = {'t': 0, 'x': 0, 'y': 0, 'z': 0}
while min(count.values()) < 500:
    m = R.random(random_state=rng.integers(1 << 31)).as_matrix()
    t = m[0,0] + m[1,1] + m[2,2]
    key = 't' if t > 0 else ('x' if m[0,0] > m[1,1] and m[0,0] > m[2,2] else ('y' if m[1,1] > m[2,2] else 'z'))
    if count[key] >= 500: continue
    count[key] += 1
    q = R.from_matrix(m).as_quat()
    out.append(' '.join(repr(float(v)) for v in list(m.T.flatten()) + list(q)))
qa = rng.normal(size=(200, 4)); qb = rng.normal(size=(200, 4))
for a, b in zip(qa, qb):
    bx, by, bz, bw = b; ax, ay, az, aw = a
    # numpy's quaternion product through the 4x4 left-multiplication matrix of b (w, x, y, z order)
    L = np.array([[bw, -bx, -by, -bz], [bx, bw, -bz, by], [by, bz, bw, -bx], [bz, -by, bx, bw]])
    p = L @ np.array([aw, ax, ay, az])
    out.append('P ' + ' '.join(repr(float(v)) for v in list(b) + list(a) + [p[1], p[2], p[3], p[0]]))
print('\n'.join(out))
)PY";
  const std::string text = vrdtest::runPython(script);
  size_t rotations = 0, products = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty())
      continue;
    if (line[0] == 'P') {
      const std::vector<double> v = vrdtest::parseOracleNumbers(line.substr(2));
      ASSERT_EQ(12u, v.size());
      const Quaternion q = i3s::multiplyQuaternions({v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7]});
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[8 + i], q[i], 1e-12);
      ++products;
      continue;
    }
    const std::vector<double> v = vrdtest::parseOracleNumbers(line);
    ASSERT_EQ(13u, v.size());
    const Quaternion q = i3s::quaternionFromBasis({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    const double sign = q[0] * v[9] + q[1] * v[10] + q[2] * v[11] + q[3] * v[12] < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(v[9 + i], sign * q[i], 1e-9) << line;
    ++rotations;
  }
  EXPECT_EQ(2000u, rotations);
  EXPECT_EQ(200u, products);
}

// Test getOrientation: the local constant everywhere; the global one at the origin and at 20 seeded
// points equal to the steps evaluated in Python from the same host answers.
TEST(I3sCoordSys, Orientation) {
  CoordinateHost localHost;
  I3SCoordSys local(localHost, true, L"1", L"EPSG");
  for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1e6, -3, 42}})
    EXPECT_EQ((Quaternion{0.70710678118, 0, 0, 0.70710678118}), local.getOrientation(p));

  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  CoordinateHost host;
  I3SCoordSys global(host, false, L"1", L"EPSG");
  std::mt19937 random(5);
  std::uniform_real_distribution<double> coordinate(-2e6, 2e6);
  std::vector<Vector3> points = {{0, 0, 0}};
  for (int i = 0; i < 20; ++i)
    points.push_back({coordinate(random), coordinate(random) / 1000.0, coordinate(random)});
  // The host's answers at p, p + x and p - x, then the steps in Python.
  std::string input;
  for (const Vector3& p : points)
    for (const double dx : {0.0, 1.0, -1.0}) {
      const Vector3 s = global.toScenePosition({p[0] + dx, p[1], p[2]});
      vrdtest::appendOracleNumbers(input, s.data(), 3);
    }
  const std::string script = R"PY(
import numpy as np, sys
v = [float(t) for t in sys.stdin.read().split()]
def basis(a, b, c):
    m = np.column_stack([a, b, c]); t = np.trace(m)
    if t > 0:
        h = np.sqrt(t + 1); return np.array([(m[2,1]-m[1,2])/(2*h), (m[0,2]-m[2,0])/(2*h), (m[1,0]-m[0,1])/(2*h), h/2])
    if m[0,0] > m[1,1] and m[0,0] > m[2,2]:
        s = 2*np.sqrt(1+m[0,0]-m[1,1]-m[2,2]); return -np.array([s/4, (m[1,0]+m[0,1])/s, (m[2,0]+m[0,2])/s, (m[2,1]-m[1,2])/s])
    if m[1,1] > m[2,2]:
        s = 2*np.sqrt(1+m[1,1]-m[0,0]-m[2,2]); return -np.array([(m[1,0]+m[0,1])/s, s/4, (m[2,1]+m[1,2])/s, (m[0,2]-m[2,0])/s])
    s = 2*np.sqrt(1+m[2,2]-m[0,0]-m[1,1]); return -np.array([(m[2,0]+m[0,2])/s, (m[2,1]+m[1,2])/s, s/4, (m[1,0]-m[0,1])/s])
def mul(b, a):
    bx, by, bz, bw = b; ax, ay, az, aw = a
    return np.array([bw*ax+bx*aw+by*az-bz*ay, bw*ay-bx*az+by*aw+bz*ax, bw*az+bx*ay-by*ax+bz*aw, bw*aw-bx*ax-by*ay-bz*az])
def unit(x):
    n = np.linalg.norm(x); return x / n if n > 1e-25 else np.array([0.0, 1.0, 0.0])
out = []
for k in range(0, len(v), 9):
    at = np.array(v[k:k+3]); plus = np.array(v[k+3:k+6]); minus = np.array(v[k+6:k+9])
    d = unit(plus - minus); up = np.array([0.0, 0.0, 1.0]); e = unit(np.cross(d, up))
    A = basis(d, up, e)
    lam, phi = at[0] * 0.017453292519943295, at[1] * 0.017453292519943295
    U = np.array([np.cos(lam)*np.cos(phi), np.sin(lam)*np.cos(phi), np.sin(phi)])
    E = np.array([-np.sin(lam), np.cos(lam), 0.0]); N = np.cross(U, E)
    out.append(' '.join(repr(float(x)) for x in mul(basis(E, N, U), A)))
print('\n'.join(out))
)PY";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(points.size() * 4, expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const Quaternion q = global.getOrientation(points[i]);
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(expected[4 * i + c], q[c], 1e-12) << i;
  }
}

} // namespace
