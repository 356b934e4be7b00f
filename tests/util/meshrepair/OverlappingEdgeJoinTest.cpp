//===- tests/util/meshrepair/OverlappingEdgeJoinTest.cpp - T-junction joins ===//
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using V = util::Vector3<double>;

// Setback's arguments.
constexpr double kDistance = 8e-4;
constexpr double kAngle = 3.1372293304598076;

using Rect = std::array<double, 4>; // x0, y0, x1, y1

// Counter-clockwise rectangles in the x-y plane, each with vertices of its own.
Mesh rectangles(const std::vector<Rect>& rects) {
  std::vector<V> coords;
  std::vector<IndexList> faces;
  for (const Rect& r : rects) {
    const uint32_t first = static_cast<uint32_t>(coords.size());
    coords.insert(coords.end(), {{r[0], r[1], 0}, {r[2], r[1], 0}, {r[2], r[3], 0}, {r[0], r[3], 0}});
    faces.push_back({first, first + 1, first + 2, first + 3});
  }
  return vrdtest::meshOf(coords, faces);
}

IndexList allFaces(const Mesh& mesh) {
  IndexList all;
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
    all.push_back(f);
  return all;
}

bool passesAVertexTwice(const util::MeshFace& face) {
  std::set<uint32_t> seen(face.mVertexIndices.begin(), face.mVertexIndices.end());
  return seen.size() != face.mVertexIndices.size();
}

// Test footprints of rectangles placed side by side against shapely's union: one face is left, passing no vertex
// twice, with the union's area (within 1e-12) and every input corner on its boundary.
TEST(OverlappingEdgeJoin, FootprintsBecomeTheirUnion) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    uint64_t joins;
    uint32_t corners; // coinciding corners of different faces collapse into one
  };
  const std::vector<Case> cases = {
      {"squares shifted by half", {{0, 0, 1, 1}, {1, 0.5, 2, 1.5}}, 1, 8},
      {"small against a large side", {{0, 0, 2, 2}, {2, 0.5, 3, 1.5}}, 1, 8},
      {"three in a staircase", {{0, 0, 1, 1}, {1, 0.5, 2, 1.5}, {2, 1, 3, 2}}, 2, 12},
      {"one on top of two", {{0, 0, 1, 1}, {1, 0, 2, 1}, {0.5, 1, 1.5, 2}}, 2, 10},
  };
  std::string input;
  for (const Case& c : cases) {
    input += std::to_string(c.rects.size()) + " ";
    for (const Rect& r : c.rects)
      vrdtest::appendOracleNumbers(input, r.data(), 4);
  }
  const std::vector<double> oracle = vrdtest::parseOracleNumbers(vrdtest::runPython(R"PY(
import sys
from shapely.geometry import box
from shapely.ops import unary_union
v = [float(t) for t in sys.stdin.read().split()]
i = 0
while i < len(v):
    n = int(v[i])
    u = unary_union([box(*v[i + 1 + 4 * k:i + 5 + 4 * k]) for k in range(n)])
    print(repr(u.area), len(getattr(u, 'geoms', [u])))
    i += 1 + 4 * n
)PY",
                                                                                    input));
  ASSERT_EQ(2 * cases.size(), oracle.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Mesh mesh = rectangles(c.rects);
    EXPECT_EQ(c.joins, mesh.joinFacesAtOverlappingEdges({allFaces(mesh)}, kDistance, kAngle)) << c.what;
    ASSERT_EQ(1u, mesh.mFaces.size()) << c.what;
    EXPECT_FALSE(passesAVertexTwice(mesh.mFaces[0])) << c.what;
    EXPECT_EQ(c.corners, mesh.mFaces[0].getCornerCount()) << c.what;
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh)) << c.what;
    EXPECT_EQ(1.0, oracle[2 * i + 1]) << c.what;
    EXPECT_NEAR(oracle[2 * i], mesh.getArea(), 1e-12) << c.what;
  }
}

// Test what is not joined: faces touching at a vertex, common segments ending within a of an end, a hole with a
// face that is not one, no groups at all, and a join that would pass a vertex twice (undone; the scan goes on).
TEST(OverlappingEdgeJoin, NotJoined) {
  struct Case {
    const char* what;
    Mesh mesh;
    std::vector<IndexList> groups;
  };
  Mesh withHole = vrdtest::meshOf({{-5, -5, 0},
                                   {5, -5, 0},
                                   {5, 5, 0},
                                   {-5, 5, 0},
                                   {0, 0, 0},
                                   {0, 1, 0},
                                   {1, 1, 0},
                                   {1, 0, 0},
                                   {1, 0.5, 0},
                                   {2, 0.5, 0},
                                   {2, 1.5, 0},
                                   {1, 1.5, 0}},
                                  {{0, 1, 2, 3}, {4, 7, 6, 5}, {8, 9, 10, 11}}, {0, 1, kNoIndex});
  // The second face's edge (1, 0.75)-(1, 0.25) runs back along the square's right side, but the face also passes
  // the square's corner (0, 1).
  Mesh sharesCorner =
      vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.75, 0}, {1, 0.25, 0}, {2, 0.25, 0}, {2, 2, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7, 3}});
  std::vector<Case> cases = {
      {"touch at a vertex", rectangles({{0, 0, 1, 1}, {1, 1, 2, 2}}), {{0, 1}}},
      {"ends within a below", rectangles({{0, 0, 1, 1}, {1, -0.9995, 2, 0.0005}}), {{0, 1}}},
      {"ends within a above", rectangles({{0, 0, 1, 1}, {1, 0.9995, 2, 1.9995}}), {{0, 1}}},
      {"in different groups", rectangles({{0, 0, 1, 1}, {1, 0.5, 2, 1.5}}), {{0}, {1}}},
      {"no groups", rectangles({{0, 0, 1, 1}, {1, 0.5, 2, 1.5}}), {}},
      {"hole and face", withHole, {{1, 2}}},
      {"would pass a vertex twice", sharesCorner, {{0, 1}}},
  };
  for (Case& c : cases) {
    const Mesh before = c.mesh;
    EXPECT_EQ(0u, c.mesh.joinFacesAtOverlappingEdges(c.groups, kDistance, kAngle)) << c.what;
    EXPECT_EQ(vrdtest::cornersOf(before), vrdtest::cornersOf(c.mesh)) << c.what;
    EXPECT_EQ(before.mHoles, c.mesh.mHoles) << c.what;
    EXPECT_EQ(before.mVertexCoords, c.mesh.mVertexCoords) << c.what;
  }
  // The same hole listed as a face of its own joins.
  withHole.mHoles.clear();
  EXPECT_EQ(1u, withHole.joinFacesAtOverlappingEdges({{1, 2}}, kDistance, kAngle));
}

// Test the clean-up after a join: the joined-away face's hole moves to the face it was joined into (renumbered),
// empty faces are gone, the stored normal is recomputed and an edge below 8e-4 is collapsed.
TEST(OverlappingEdgeJoin, HolesNormalsAndShortEdgesAfterAJoin) {
  Mesh mesh = vrdtest::meshOf({{0, 0, 0},
                               {1, 0, 0},
                               {1, 1, 0},
                               {0, 1, 0},
                               {0, 0.0005, 0},
                               {1, 0.25, 0},
                               {2, 0.25, 0},
                               {2, 1.25, 0},
                               {1, 1.25, 0},
                               {1.4, 0.6, 0},
                               {1.4, 0.8, 0},
                               {1.6, 0.8, 0},
                               {1.6, 0.6, 0}},
                              {{0, 1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, {1, 2, kNoIndex});
  mesh.mFaces[0].mNormal = V(1, 0, 0);
  ASSERT_EQ(1u, mesh.joinFacesAtOverlappingEdges({{0, 1}}, kDistance, kAngle));
  ASSERT_EQ(2u, mesh.mFaces.size());
  EXPECT_EQ((IndexList{0, 1, kNoIndex}), mesh.mHoles);
  EXPECT_EQ(V(0, 0, 1), mesh.mFaces[0].mNormal);
  EXPECT_EQ(8u, mesh.mFaces[0].getCornerCount());
  const auto& f = mesh.mFaces[0].mVertexIndices;
  for (size_t k = 0; k < f.size(); ++k)
    EXPECT_GE((mesh.mVertexCoords[f[(k + 1) % f.size()]] - mesh.mVertexCoords[f[k]]).length(), kDistance) << k;
  // The short edge's end (0, 0) went onto its start (0, 0.0005): the triangle to (1, 0) is lost.
  EXPECT_NEAR(1.0 + 1.0 - 0.04 - 0.5 * 0.0005, mesh.getArea(), 1e-12);
}

} // namespace
