//===- tests/core/nested/NestedBooleanOracleTest.cpp - Against CGAL -------===//
//
// Union, intersection and both differences of random shape pairs, combined
// as the boolean builtins combine them (each operand placed by its own pivot
// and scope, the result in the first operand's frame), against CGAL's exact
// corefinement of the same placed solids.
//
//===----------------------------------------------------------------------===//
#include "core/nested/BooleanOperation.h"

#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"
#include "util/boolean/BooleanChecks.h"
#include "util/boolean/CgalBooleanOracle.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::Mesh;
using util::Vector3;
using vrdtest::OracleBoolean;
using vrdtest::OracleMesh;

constexpr double kGrid = 1e6;
// Some 500 units across: the engine's result clean-up (edges under 0.0008)
// moves the volume of unit-sized solids by up to 1e-5 relative.
constexpr double kSize = 500.0;
constexpr uint32_t kSeed = 20261229;

double onGrid(double x) {
  return std::round(x * kGrid) / kGrid;
}

// A box from the origin, each side 0.4 to 1.2 times kSize.
Mesh randomBox(std::mt19937& rng) {
  std::uniform_real_distribution<double> side(0.4, 1.2);
  Mesh box =
      vrdtest::boxMesh({0, 0, 0}, {onGrid(side(rng) * kSize), onGrid(side(rng) * kSize), onGrid(side(rng) * kSize)});
  box.mName = "operand";
  return box;
}

// An L outline extruded along z: six-cornered caps and four-cornered walls.
Mesh randomLPrism(std::mt19937& rng) {
  std::uniform_real_distribution<double> size(0.3, 0.6);
  const double a = onGrid(size(rng) * kSize), b = onGrid(a / 2), h = onGrid(size(rng) * kSize);
  // Counter-clockwise seen from +z.
  const std::vector<std::pair<double, double>> outline{{-a, -a},         {a, -a},     {a, -a + b},
                                                       {-a + b, -a + b}, {-a + b, a}, {-a, a}};
  std::vector<Vector3<double>> coords;
  for (const auto& [x, y] : outline) {
    coords.emplace_back(x, y, 0.0);
    coords.emplace_back(x, y, h);
  }
  std::vector<IndexList> faces(2);
  for (uint32_t i = 0; i < 6; ++i) {
    faces[0].push_back(2 * (5 - i));
    faces[1].push_back(2 * i + 1);
    const uint32_t j = (i + 1) % 6;
    faces.push_back({2 * i, 2 * j, 2 * j + 1, 2 * i + 1});
  }
  Mesh prism = vrdtest::meshOf(coords, faces);
  prism.mName = "operand";
  return prism;
}

// A shape of \p mesh turned and moved by its pivot (up to 0.3 times kSize on
// each axis), its scope fitted to the mesh.
std::unique_ptr<Shape> placedShape(Mesh mesh, std::mt19937& rng) {
  std::uniform_real_distribution<double> angle(0.0, 360.0), shift(-0.3 * kSize, 0.3 * kSize);
  auto shape = std::make_unique<Shape>();
  shape->mPivotPosition = Vector3<double>(shift(rng), shift(rng), shift(rng));
  shape->mPivotOrientation = Vector3<double>(angle(rng), angle(rng), angle(rng));
  mesh.updateFaceNormals();
  mesh.invalidateCaches();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("operand", new Mesh(std::move(mesh)))));
  shape->fitScopeToGeometry(false);
  return shape;
}

// The first mesh of \p shape in world coordinates.
Mesh placedMesh(const Shape& shape) {
  Mesh mesh = *shape.mGeometry->mMeshes.at(0);
  mesh.transform(shape.computeTrackingTransform());
  return mesh;
}

double relativeError(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale < 1e-12 ? 0.0 : std::fabs(a - b) / scale;
}

struct Outcome {
  std::string mFailures;
  bool mOverlap = false;
};

// Runs union (0), intersection (2) and both differences (4, 5) of (a, b)
// and compares each with CGAL on the placed operands.
Outcome compareWithCgal(const Shape& a, const Shape& b) {
  Outcome outcome;
  const OracleMesh oa = vrdtest::scaledTriangles(placedMesh(a), kGrid);
  const OracleMesh ob = vrdtest::scaledTriangles(placedMesh(b), kGrid);
  const double scale3 = kGrid * kGrid * kGrid;
  const double operands = (vrdtest::triangleVolume(oa) + vrdtest::triangleVolume(ob)) / scale3;
  if (!(vrdtest::triangleVolume(oa) > 0 && vrdtest::triangleVolume(ob) > 0))
    return {"operand not outward", false};
  double volumes[6] = {};
  for (const int32_t code : {0, 2, 4, 5}) {
    const std::string label = "code " + std::to_string(code) + ": ";
    const OracleBoolean op =
        code < 2 ? OracleBoolean::kUnion : (code < 4 ? OracleBoolean::kIntersection : OracleBoolean::kDifference);
    const auto expected = code == 5 ? vrdtest::cgalBooleanVolume(ob, oa, op) : vrdtest::cgalBooleanVolume(oa, ob, op);
    vrdtest::ShapeOpsFixture fixture;
    Shape& current = fixture.shape();
    const bool taken = nested::combineBooleanOperands(fixture.processor(), code, L"op", current, &a, &b);
    if (!taken) {
      // Only an empty result may be refused.
      if (!expected || std::fabs(*expected / scale3) > 1e-9 * operands)
        outcome.mFailures += label + "refused, CGAL " + (expected ? std::to_string(*expected / scale3) : "none") + "; ";
      continue;
    }
    if (!fixture.messages().empty())
      outcome.mFailures += label + "messages; ";
    const Mesh result = placedMesh(current);
    OracleMesh triangles;
    if (!vrdtest::triangulateMesh(result, triangles)) {
      outcome.mFailures += label + "result does not triangulate; ";
      continue;
    }
    const double got = vrdtest::triangleVolume(triangles);
    volumes[code] = got;
    // CGAL refuses non-manifold results (solids touching along an edge or
    // at a vertex): those are checked for closure alone.
    if (!vrdtest::isClosedOriented(result, !expected))
      outcome.mFailures += label + "not closed; ";
    if (!expected)
      continue;
    const double want = *expected / scale3;
    if (relativeError(got, want) > 1e-6)
      outcome.mFailures += label + "volume " + std::to_string(got) + " CGAL " + std::to_string(want) + "; ";
    if (code == 2 && want > 0)
      outcome.mOverlap = true;
  }
  if (relativeError(volumes[0] + volumes[2], operands) > 1e-6)
    outcome.mFailures += "union + intersection != sum of the operands; ";
  return outcome;
}

// Test 200 seeded pairs of randomly turned and moved boxes and extruded L
// prisms (either kind on either side): every result CGAL's volume within
// 1e-6 relative, and closed; most pairs overlap, so the cut is exercised.
TEST(NestedBooleanOracle, RandomPairsAgreeWithCgal) {
  std::mt19937 rng(kSeed);
  std::bernoulli_distribution prism(0.5);
  int failed = 0, overlapping = 0;
  const int pairs = 200;
  for (int i = 0; i < pairs; ++i) {
    const bool prismA = prism(rng), prismB = prism(rng);
    const auto a = placedShape(prismA ? randomLPrism(rng) : randomBox(rng), rng);
    const auto b = placedShape(prismB ? randomLPrism(rng) : randomBox(rng), rng);
    const Outcome outcome = compareWithCgal(*a, *b);
    overlapping += outcome.mOverlap ? 1 : 0;
    if (!outcome.mFailures.empty() && ++failed <= 5)
      ADD_FAILURE() << "pair " << i << " (" << (prismA ? "prism" : "box") << ", " << (prismB ? "prism" : "box")
                    << ", seed " << kSeed << "): " << outcome.mFailures;
  }
  EXPECT_EQ(failed, 0) << failed << " of " << pairs << " pairs failed";
  EXPECT_GE(overlapping, pairs / 2);
}

} // namespace
