//===- tests/util/boolean/MeshBooleanOracleTest.cpp - Against CGAL --------===//
//
// Randomised differential test of the engine's union, intersection and
// differences against CGAL's exact corefinement: closed operands on the
// 10^-6 grid (so that the engine's snapping moves nothing) at random
// placements, plus exact contacts.
//
//===----------------------------------------------------------------------===//
#include "util/boolean/MeshBoolean.h"

#include "BooleanChecks.h"
#include "CgalBooleanOracle.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshBoolean;
using util::Vector3;
using vrdtest::OracleBoolean;
using vrdtest::OracleMesh;

constexpr double kGrid = 1e6;
// Placed shapes are some 500 units across: the result clean-up collapses
// edges up to 0.0008 long and thin corners, which moves the volume of unit
// shapes by up to 1e-5 relative and of 50-unit ones by up to 8e-8 (2 of
// 1,400 pairs); without that clean-up every pair agrees at either size.
constexpr double kPlacedSize = 500.0;

double onGrid(double x) {
  return std::round(x * kGrid) / kGrid;
}

Mesh meshFrom(const std::vector<Vector3<double>>& coords, const std::vector<IndexList>& faces,
              const IndexList& holes = {}) {
  Mesh mesh = vrdtest::meshOf(coords, faces, holes);
  mesh.mName = "operand";
  return mesh;
}

// Closed triangle shapes around the origin, about one unit across.
Mesh triangulatedBox(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(0.4, 1.2);
  const double a = size(rng) / 2, b = size(rng) / 2, c = size(rng) / 2;
  const Mesh box = vrdtest::boxMesh({-a, -b, -c}, {a, b, c});
  std::vector<IndexList> faces;
  for (const auto& f : box.mFaces) {
    faces.push_back({f.mVertexIndices[0], f.mVertexIndices[1], f.mVertexIndices[2]});
    faces.push_back({f.mVertexIndices[0], f.mVertexIndices[2], f.mVertexIndices[3]});
  }
  return meshFrom(box.mVertexCoords, faces);
}

Mesh icosphere(std::mt19937& rng) {
  std::uniform_real_distribution<double> radius(0.4, 0.8);
  Mesh sphere = vrdtest::icosphereMesh(1);
  const double r = radius(rng);
  for (auto& p : sphere.mVertexCoords)
    p = p * r;
  return meshFrom(sphere.mVertexCoords, vrdtest::cornersOf(sphere));
}

Mesh cylinder(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(0.3, 0.7);
  const double r = size(rng), h = size(rng);
  const int n = 10;
  std::vector<Vector3<double>> coords{{0, 0, -h}, {0, 0, h}};
  std::vector<IndexList> faces;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n;
    coords.emplace_back(r * std::cos(t), r * std::sin(t), -h);
    coords.emplace_back(r * std::cos(t), r * std::sin(t), h);
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t j = (i + 1) % n;
    const uint32_t b0 = 2 + 2 * i, t0 = b0 + 1, b1 = 2 + 2 * j, t1 = b1 + 1;
    faces.push_back({0, b1, b0});
    faces.push_back({1, t0, t1});
    faces.push_back({b0, b1, t1});
    faces.push_back({b0, t1, t0});
  }
  return meshFrom(coords, faces);
}

Mesh torus(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(0.15, 0.3);
  const double r = size(rng), R = 0.4 + size(rng);
  const int n = 12, m = 6;
  std::vector<Vector3<double>> coords;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
      coords.emplace_back((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
    }
  std::vector<IndexList> faces;
  auto at = [&](int i, int j) { return uint32_t(((i + n) % n) * m + (j + m) % m); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return meshFrom(coords, faces);
}

Mesh extrudedL(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(0.3, 0.6);
  const double a = size(rng), b = a / 2, h = size(rng);
  const std::vector<std::pair<double, double>> outline{{-a, -a},         {a, -a},     {a, -a + b},
                                                       {-a + b, -a + b}, {-a + b, a}, {-a, a}};
  std::vector<Vector3<double>> coords;
  for (const auto& [x, y] : outline) {
    coords.emplace_back(x, y, -h / 2);
    coords.emplace_back(x, y, h / 2);
  }
  // Bottom and top as four triangles each (the L fanned from its inner
  // corner, which sees all others).
  const uint32_t fan[4][2] = {{4, 5}, {5, 0}, {0, 1}, {1, 2}};
  std::vector<IndexList> faces;
  for (const auto& t : fan) {
    faces.push_back({2 * 3, 2 * t[1], 2 * t[0]});
    faces.push_back({2 * 3 + 1, 2 * t[0] + 1, 2 * t[1] + 1});
  }
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t j = (i + 1) % 6;
    faces.push_back({2 * i, 2 * j, 2 * j + 1});
    faces.push_back({2 * i, 2 * j + 1, 2 * i + 1});
  }
  return meshFrom(coords, faces);
}

// Scaled to kPlacedSize, a random rotation and a shift of up to 0.6 times
// the size on each axis, then the grid.
void placeRandomly(Mesh& mesh, std::mt19937& rng) {
  std::normal_distribution<double> gauss;
  double q[4];
  double length = 0;
  for (double& x : q) {
    x = gauss(rng);
    length += x * x;
  }
  length = std::sqrt(length);
  for (double& x : q)
    x /= length;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  std::uniform_real_distribution<double> shift(-0.6, 0.6);
  const double t[3] = {shift(rng) * kPlacedSize, shift(rng) * kPlacedSize, shift(rng) * kPlacedSize};
  for (auto& p : mesh.mVertexCoords) {
    const Vector3<double> o = p * kPlacedSize;
    for (int i = 0; i < 3; ++i)
      p[i] = onGrid(r[i][0] * o.x + r[i][1] * o.y + r[i][2] * o.z + t[i]);
  }
  mesh.updateFaceNormals();
  mesh.invalidateCaches();
}

// Random box corners on a grid of 0.125, so that faces meet exactly often:
// the low corner 0 to 6 steps from the origin, the extents between
// \p minSteps and \p maxSteps.
void randomGridBox(std::mt19937& rng, int minSteps, int maxSteps, Vector3<double>& lo, Vector3<double>& hi) {
  std::uniform_int_distribution<int> corner(0, 6), extent(minSteps, maxSteps);
  for (int i = 0; i < 3; ++i) {
    lo[i] = corner(rng) * 0.125;
    hi[i] = lo[i] + extent(rng) * 0.125;
  }
}

// Axis-aligned quads.
Mesh quadBox(std::mt19937& rng) {
  Vector3<double> lo, hi;
  randomGridBox(rng, 2, 6, lo, hi);
  Mesh box = vrdtest::boxMesh(lo, hi);
  box.mName = "operand";
  return box;
}

// A box with a square tunnel along x: its two x sides are faces with holes.
Mesh tunnelBox(std::mt19937& rng) {
  Vector3<double> lo, hi;
  randomGridBox(rng, 4, 8, lo, hi);
  const double y0 = lo.y + 0.125, y1 = hi.y - 0.125, z0 = lo.z + 0.125, z1 = hi.z - 0.125;
  std::vector<Vector3<double>> coords;
  for (int i = 0; i < 8; ++i)
    coords.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  for (int i = 0; i < 8; ++i)
    coords.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
  std::vector<IndexList> faces{{0, 2, 3, 1},
                               {4, 5, 7, 6},
                               {0, 1, 5, 4},
                               {2, 6, 7, 3},
                               // -x side and its hole, +x side and its hole
                               {0, 4, 6, 2},
                               {8, 10, 14, 12},
                               {1, 3, 7, 5},
                               {9, 13, 15, 11},
                               // tunnel walls, facing into the tunnel
                               {8, 12, 13, 9},
                               {10, 11, 15, 14},
                               {8, 9, 11, 10},
                               {12, 14, 15, 13}};
  const IndexList holes{4, 5, util::kNoIndex, 6, 7, util::kNoIndex};
  return meshFrom(coords, faces, holes);
}

struct Case {
  std::string mName;
  std::function<Mesh(std::mt19937&)> mMake;
  bool mPlace;
};

double relativeError(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale < 1e-12 ? 0.0 : std::fabs(a - b) / scale;
}

// Runs codes 0-5 on (a, b) and compares each with CGAL; answers the
// failures as text (empty when all agree). Without \p selfIntersection the
// CGAL self-intersection test is left out: it takes solids meeting at one
// vertex for intersecting ones.
std::string compareWithCgal(const Mesh& a, const Mesh& b, bool selfIntersection = true) {
  std::string failures;
  const OracleMesh oa = vrdtest::scaledTriangles(a, kGrid), ob = vrdtest::scaledTriangles(b, kGrid);
  const double scale3 = kGrid * kGrid * kGrid;
  const double va = vrdtest::triangleVolume(oa) / scale3, vb = vrdtest::triangleVolume(ob) / scale3;
  MeshBoolean engine(a, b);
  if (!engine.compute(false))
    return "compute failed";
  double volumes[6] = {};
  for (uint32_t n = 0; n < 6; ++n) {
    const auto result = engine.createResult(n, nullptr);
    const std::string code = "code " + std::to_string(n) + ": ";
    const OracleBoolean op =
        n < 2 ? OracleBoolean::kUnion : (n < 4 ? OracleBoolean::kIntersection : OracleBoolean::kDifference);
    const auto expected = n == 5 ? vrdtest::cgalBooleanVolume(ob, oa, op) : vrdtest::cgalBooleanVolume(oa, ob, op);
    if (!result) {
      failures += code + "no result; ";
      continue;
    }
    OracleMesh triangles;
    if (!vrdtest::triangulateMesh(*result, triangles)) {
      failures += code + "result does not triangulate; ";
      continue;
    }
    const double got = vrdtest::triangleVolume(triangles);
    volumes[n] = got;
    // CGAL refuses results that are not manifold (operands meeting along an
    // edge or at a vertex): those are only checked for closure.
    const double want = expected ? *expected / scale3 : got;
    if (result->mFaces.empty()) {
      if (std::fabs(want) > 1e-12)
        failures += code + "empty, CGAL " + std::to_string(want) + "; ";
      continue;
    }
    if (!vrdtest::isClosedOriented(*result, !expected))
      failures += code + "not closed; ";
    if (!(got > 0))
      failures += code + "volume not positive; ";
    if (relativeError(got, want) > 1e-9)
      failures += code + "volume " + std::to_string(got) + " CGAL " + std::to_string(want) + " relative error " +
                  std::to_string(relativeError(got, want)) + "; ";
    if (selfIntersection && expected && vrdtest::cgalSelfIntersects(triangles))
      failures += code + "self-intersecting; ";
  }
  if (relativeError(volumes[0] + volumes[2], va + vb) > 1e-9)
    failures += "union + intersection != sum of the operands; ";
  return failures;
}

int pairsPerFamily() {
  const char* text = std::getenv("VRD_BOOLEAN_ORACLE_PAIRS");
  return text ? std::max(1, std::atoi(text)) : 200;
}

// Test that union, intersection and both differences of random closed pairs
// are closed, free of self-intersections and of CGAL's volume, and that
// compute never fails on them.
TEST(MeshBooleanOracle, RandomPairsAgreeWithCgal) {
  const std::vector<Case> cases{{"triangulated boxes", triangulatedBox, true},
                                {"icospheres", icosphere, true},
                                {"cylinders", cylinder, true},
                                {"tori", torus, true},
                                {"extruded L shapes", extrudedL, true},
                                {"quad boxes", quadBox, false},
                                {"tunnel boxes", tunnelBox, false}};
  const int pairs = pairsPerFamily();
  for (const Case& c : cases) {
    std::mt19937 rng(20261228);
    int failed = 0;
    for (int i = 0; i < pairs; ++i) {
      Mesh a = c.mMake(rng), b = c.mMake(rng);
      if (c.mPlace) {
        placeRandomly(a, rng);
        placeRandomly(b, rng);
      }
      const std::string failures = compareWithCgal(a, b);
      if (!failures.empty() && ++failed <= 5)
        ADD_FAILURE() << c.mName << " pair " << i << " (seed 20261228): " << failures;
    }
    EXPECT_EQ(failed, 0) << c.mName << ": " << failed << " of " << pairs << " pairs failed";
  }
}

// Test the exact contacts: shared faces either way round, a shared edge and
// vertex, identical operands, half-offset cubes with coplanar tops and a
// cube turned 45 degrees about the normal of a shared face.
TEST(MeshBooleanOracle, ExactContactsAgreeWithCgal) {
  const Mesh unit = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  std::vector<std::pair<std::string, Mesh>> others{
      {"shared face, same orientation", vrdtest::boxMesh({0, 0, 0}, {1, 1, 0.5})},
      {"shared face, opposite orientation", vrdtest::boxMesh({1, 0, 0}, {2, 1, 1})},
      {"shared edge", vrdtest::boxMesh({1, 1, 0}, {2, 2, 1})},
      {"shared vertex", vrdtest::boxMesh({1, 1, 1}, {2, 2, 2})},
      {"identical", vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})},
      {"half offset, coplanar tops", vrdtest::boxMesh({0.5, 0.5, 0}, {1.5, 1.5, 1})}};
  // Turned 45 degrees about z, standing on the unit cube's top face with
  // its bottom corners on the midpoints of the top's sides.
  std::vector<Vector3<double>> coords;
  for (int i = 0; i < 8; ++i) {
    const double angle = M_PI / 2 * (i % 4);
    coords.emplace_back(onGrid(0.5 + 0.5 * std::cos(angle)), onGrid(0.5 + 0.5 * std::sin(angle)), i < 4 ? 1.0 : 2.0);
  }
  others.emplace_back(
      "turned on a shared face",
      meshFrom(coords, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}));
  for (auto& [name, other] : others) {
    other.updateFaceNormals();
    const std::string failures = compareWithCgal(unit, other, name != "shared vertex");
    EXPECT_TRUE(failures.empty()) << name << ": " << failures;
  }
  MeshBoolean engine(unit, unit);
  ASSERT_TRUE(engine.compute(false));
  const auto both = engine.createResult(0, nullptr);
  EXPECT_NEAR(both->getVolume(), 1.0, 1e-12);
  EXPECT_TRUE(engine.createResult(4, nullptr)->mFaces.empty());
}

} // namespace
