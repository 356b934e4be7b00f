//===- tests/util/meshrepair/OverlappingEdgeJoinTest.cpp - T-junction joins ===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/meshrepair/OverlappingEdgeIndex.h"
#include "util/meshrepair/PairwiseSearch.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Matrix;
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

// Rectangles on a half-unit lattice (side by side, overlapping, T-junctions everywhere), turned by \p turn about
// the three axes so that no edge is axis-aligned; every fifth rectangle's face is listed twice in the groups.
struct LatticeFootprint {
  Mesh mesh;
  std::vector<IndexList> groups;
};

LatticeFootprint latticeFootprint(std::mt19937& rng, int count, double turn) {
  std::uniform_int_distribution<int> at(0, 16), size(1, 4);
  std::vector<Rect> rects;
  for (int r = 0; r < count; ++r) {
    const double x = 0.5 * at(rng), y = 0.5 * at(rng);
    rects.push_back({x, y, x + 0.5 * size(rng), y + 0.5 * size(rng)});
  }
  LatticeFootprint out{rectangles(rects), {}};
  Matrix<double> rotation;
  util::rotationMatrixXYZ(rotation, 20.0 * turn, 35.0 * turn, 50.0 * turn);
  for (V& p : out.mesh.mVertexCoords)
    rotation.transformPoint(p, p);
  out.mesh.updateFaceNormals();
  IndexList first, second;
  for (uint32_t f = 0; f < out.mesh.mFaces.size(); ++f)
    (f % 3 == 2 ? second : first).push_back(f);
  for (uint32_t f = 0; f < out.mesh.mFaces.size(); f += 5)
    second.push_back(f);
  out.groups = {first, second};
  return out;
}

// Test that the joins taken from the grid of edge boxes are the joins of the plain scan over every later edge (same
// count, faces, holes and coordinates afterwards) on lattice footprints, turned in space, at several distances and
// angles (one of them no bound, where every edge is a candidate); and on the pair a plain box test would miss: an
// edge 100 long that runs back along a short diagonal edge almost 10 degrees off, ending 17 units beside it.
TEST(OverlappingEdgeJoin, TheEdgeGridJoinsLikeThePlainScan) {
  const auto compare = [](const Mesh& input, const std::vector<IndexList>& groups, double a, double b,
                          const std::string& what) {
    Mesh plain = input, indexed = input;
    util::setPairwiseSearch(true);
    const uint64_t plainJoins = plain.joinFacesAtOverlappingEdges(groups, a, b);
    util::setPairwiseSearch(false);
    const uint64_t indexedJoins = indexed.joinFacesAtOverlappingEdges(groups, a, b);
    EXPECT_EQ(plainJoins, indexedJoins) << what;
    EXPECT_EQ(vrdtest::cornersOf(plain), vrdtest::cornersOf(indexed)) << what;
    EXPECT_EQ(plain.mHoles, indexed.mHoles) << what;
    EXPECT_EQ(plain.mVertexCoords, indexed.mVertexCoords) << what;
    return plainJoins;
  };

  std::mt19937 rng(17);
  uint64_t joins = 0;
  for (int seed = 0; seed < 12; ++seed) {
    const LatticeFootprint f = latticeFootprint(rng, 10 + 3 * seed, 0.1 * seed);
    for (const auto& [a, b] : {std::pair{kDistance, kAngle}, {0.05, 3.0}, {kDistance, 2.0}, {kDistance, 1.0}})
      joins += compare(f.mesh, f.groups, a, b,
                       "seed " + std::to_string(seed) + " a " + std::to_string(a) + " b " + std::to_string(b));
  }
  EXPECT_GT(joins, 100u);

  // Among 200 small squares far off that make the grid's cells small.
  std::vector<V> coords = {{0, 0, 0}, {1, 1, 0}, {1, -1, 0}};
  V along(1, 1, 0), across(-1, 1, 0);
  along.normalize();
  across.normalize();
  const double tan10 = 0.17632698070846498, length = 100.0;
  const V far = along * length;
  coords.insert(coords.end(), {along * 0.7 + across * ((length - 0.7) * tan10 * 0.98), far, far + across * 5.0});
  std::vector<IndexList> faces = {{0, 2, 1}, {3, 4, 5}};
  IndexList group = {0, 1};
  for (int k = 0; k < 200; ++k) {
    const double x = 20.0 + 5.0 * (k % 16), y = -20.0 - 5.0 * (k / 16);
    const uint32_t first = uint32_t(coords.size());
    coords.insert(coords.end(), {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
    faces.push_back({first, first + 1, first + 2, first + 3});
    group.push_back(uint32_t(faces.size() - 1));
  }
  EXPECT_EQ(1u, compare(vrdtest::meshOf(coords, faces), {group}, kDistance, 2.96, "long stray edge"));
}

// Test that the edge grid answers the edges of later faces whose widened boxes meet the asked box, in (position,
// corner) order, and that a refreshed face is found where it is now and no longer where it was.
TEST(OverlappingEdgeJoin, TheEdgeGridFollowsAChangedFace) {
  Mesh mesh = rectangles({{0, 0, 1, 1}, {10, 0, 11, 1}, {0, 10, 1, 11}, {10, 10, 11, 11}});
  const IndexList group = {0, 1, 2, 3};
  const auto index = util::OverlappingEdgeIndex::build(mesh.mVertexCoords, mesh.mFaces, group, kDistance, kAngle);
  ASSERT_NE(nullptr, index);
  using Found = std::vector<util::OverlappingEdgeIndex::Candidate>;
  Found found;
  index->findCandidates(V(10.5, 0.5, 0), V(10.6, 0.5, 0), 0, found);
  EXPECT_EQ((Found{{1, 0}, {1, 1}, {1, 2}, {1, 3}}), found);
  index->findCandidates(V(10.5, 0.5, 0), V(10.6, 0.5, 0), 1, found);
  EXPECT_EQ(Found{}, found);
  index->findCandidates(V(0.5, 0.999, 0), V(0.5, 10.001, 0), 0, found);
  EXPECT_EQ((Found{{2, 0}, {2, 1}, {2, 2}, {2, 3}}), found);

  // Face 1 becomes a triangle by the far corner.
  mesh.mFaces[1] = util::MeshFace(IndexList{12, 13, 14});
  index->refresh(1);
  index->findCandidates(V(10.5, 0.5, 0), V(10.6, 0.5, 0), 0, found);
  EXPECT_EQ(Found{}, found);
  index->findCandidates(V(10.2, 10.2, 0), V(10.3, 10.3, 0), 0, found);
  EXPECT_EQ((Found{{1, 0}, {1, 1}, {1, 2}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}), found);

  // No bound on how far partners may stray: no grid.
  EXPECT_EQ(nullptr, util::OverlappingEdgeIndex::build(mesh.mVertexCoords, mesh.mFaces, group, kDistance, 1.5));
}
