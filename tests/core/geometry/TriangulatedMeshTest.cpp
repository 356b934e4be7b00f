//===- tests/core/geometry/TriangulatedMeshTest.cpp - Triangulated copies -===//
#include "vrdx/MeshUtils.h"

#include "core/geometry/GeometryConversion.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdx::MeshUtils::createTriangulatedMesh;

const auto* const gTriangulatedEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using Point = std::array<double, 3>;

Point vertexOf(const vrdx::Mesh& mesh, uint32_t face, uint32_t corner) {
  const std::vector<double>& coords = mesh.getVertexCoords();
  const uint32_t v = mesh.getFaceVertexIndices(face)[corner];
  return {coords[3 * v], coords[3 * v + 1], coords[3 * v + 2]};
}

double triangleArea(const Point& a, const Point& b, const Point& c) {
  const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const Point n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Test that a quad far from the origin becomes two triangles from face 0 on
// the quad's own corners (the centring is undone).
TEST(TriangulatedMeshTest, AQuadBecomesTwoTrianglesOfFaceZero) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({1000, 2, -500, 1000, 2, -497, 1004, 2, -497, 1004, 2, -500});
  builder.addFace({0, 1, 2, 3}, {}, 0, {}, {});
  const std::shared_ptr<vrdx::Mesh> quad = builder.createSharedAndReset();

  std::vector<uint32_t> faceMap{9, 9, 9};
  const std::shared_ptr<vrdx::Mesh> triangles = createTriangulatedMesh(quad, &faceMap);
  ASSERT_NE(triangles, quad);
  ASSERT_EQ(triangles->getFaceCount(), 2u);
  EXPECT_EQ(faceMap, (std::vector<uint32_t>{0, 0}));
  std::set<Point> corners;
  double area = 0;
  for (uint32_t f = 0; f < 2; ++f) {
    ASSERT_EQ(triangles->getFaceVertexCount(f), 3u);
    area += triangleArea(vertexOf(*triangles, f, 0), vertexOf(*triangles, f, 1), vertexOf(*triangles, f, 2));
    for (uint32_t c = 0; c < 3; ++c)
      corners.insert(vertexOf(*triangles, f, c));
  }
  EXPECT_EQ(corners, (std::set<Point>{{1000, 2, -500}, {1000, 2, -497}, {1004, 2, -497}, {1004, 2, -500}}));
  EXPECT_DOUBLE_EQ(area, 12.0);
  EXPECT_EQ(createTriangulatedMesh(quad, nullptr)->getFaceCount(), 2u);
}

// Test that a mesh the repairs remove completely (every triangle has its
// three corners at one point) comes back itself, with a face map that maps
// each of its faces to itself; an empty pointer comes back too.
TEST(TriangulatedMeshTest, AMeshNothingIsLeftOfComesBackWithTheIdentityMap) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  builder.addFace({0, 1, 2}, {}, 0, {}, {});
  builder.addFace({3, 4, 5}, {}, 0, {}, {});
  const std::shared_ptr<vrdx::Mesh> collapsed = builder.createSharedAndReset();

  ASSERT_EQ(vrdtest::thrownText<std::runtime_error>(
                [&] { convertMeshesToCoreGeometry(L"", {collapsed}, nullptr, nullptr, nullptr, true); }),
            "no valid meshes remain in geometry after cleanup");

  std::vector<uint32_t> faceMap{7, 7, 7};
  EXPECT_EQ(createTriangulatedMesh(collapsed, &faceMap), collapsed);
  EXPECT_EQ(faceMap, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(createTriangulatedMesh(nullptr, &faceMap), nullptr);
  EXPECT_TRUE(faceMap.empty());
}

// Seeded random star polygons with 0 to 3 star holes, made valid and measured
// by shapely: per case the hole count, each ring as its corner count and
// corners (outline counter-clockwise, holes clockwise), then the area.
const char* const kPolygonOracle = R"PY(
import math
import random
from shapely.geometry import Polygon
from shapely.geometry.polygon import orient
rng = random.Random(44)
def star(cx, cy, n, rmin, rmax):
    pts = []
    for i in range(n):
        a = 6.283185307179586 * (i + 0.1 + 0.8 * rng.random()) / n
        r = rmin + (rmax - rmin) * rng.random()
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
slots = [(0.0, 0.0), (3.0, 0.0), (-1.5, 2.6), (-1.5, -2.6)]
out = []
cases = 0
while cases < 60:
    holes = [star(sx, sy, rng.randint(3, 8), 0.4, 1.2) for sx, sy in slots[:rng.randint(0, 3)]]
    poly = Polygon(star(0.0, 0.0, rng.randint(5, 24), 6.0, 10.0), holes)
    if not poly.is_valid:
        continue
    poly = orient(poly, 1.0)
    rings = [list(poly.exterior.coords)[:-1]] + [list(r.coords)[:-1] for r in poly.interiors]
    out.append(len(rings) - 1)
    for ring in rings:
        out.append(len(ring))
        for x, y in ring:
            out += [x, y]
    out.append(poly.area)
    cases += 1
print(cases, ' '.join(repr(float(v)) for v in out))
)PY";

// Test against shapely: every random polygon with holes gives n + 2h - 2
// triangles (n corners over all rings, h holes), all from face 0, whose
// areas sum to shapely's area.
TEST(TriangulatedMeshTest, RandomPolygonsWithHolesMatchShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<double> numbers = vrdtest::parseOracleNumbers(vrdtest::runPython(kPolygonOracle));
  size_t at = 0;
  const size_t cases = static_cast<size_t>(numbers.at(at++));
  ASSERT_EQ(cases, 60u);
  for (size_t c = 0; c < cases; ++c) {
    const size_t holes = static_cast<size_t>(numbers.at(at++));
    vrdx::MeshBuilder builder;
    builder.setName(L"polygon");
    std::vector<std::vector<uint32_t>> rings;
    uint32_t corners = 0;
    for (size_t r = 0; r <= holes; ++r) {
      const size_t n = static_cast<size_t>(numbers.at(at++));
      rings.emplace_back();
      for (size_t i = 0; i < n; ++i, at += 2) {
        // The plane y = 7, far from the origin; (x, y) of the oracle is (x, -z).
        rings.back().push_back(builder.addVertexCoords(
            std::array<double, 3>{numbers.at(at) + 1000.0, 7.0, -numbers.at(at + 1) - 250.0}.data()));
      }
      corners += static_cast<uint32_t>(n);
    }
    const double area = numbers.at(at++);
    std::vector<uint32_t> holeFaces;
    for (size_t h = 1; h <= holes; ++h)
      holeFaces.push_back(static_cast<uint32_t>(h));
    builder.addFace(rings[0], holeFaces, 0, {}, {});
    for (size_t h = 1; h <= holes; ++h)
      builder.addFace(rings[h], {}, 0, {}, {});
    const std::shared_ptr<vrdx::Mesh> polygon = builder.createSharedAndReset();

    std::vector<uint32_t> faceMap;
    const std::shared_ptr<vrdx::Mesh> triangles = createTriangulatedMesh(polygon, &faceMap);
    ASSERT_NE(triangles, polygon) << "case " << c;
    const uint32_t expected = corners + 2 * static_cast<uint32_t>(holes) - 2;
    ASSERT_EQ(triangles->getFaceCount(), expected) << "case " << c;
    EXPECT_EQ(faceMap, std::vector<uint32_t>(expected, 0u)) << "case " << c;
    EXPECT_EQ(triangles->getHolesCount(), 0u);
    double sum = 0;
    for (uint32_t f = 0; f < triangles->getFaceCount(); ++f) {
      ASSERT_EQ(triangles->getFaceVertexCount(f), 3u);
      sum += triangleArea(vertexOf(*triangles, f, 0), vertexOf(*triangles, f, 1), vertexOf(*triangles, f, 2));
    }
    EXPECT_NEAR(sum, area, 1e-9 * area) << "case " << c;
  }
  EXPECT_EQ(at, numbers.size());
}

} // namespace
