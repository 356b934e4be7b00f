//===- tests/util/mesh/GeometryReductionTest.cpp - Reduction by vertex collapse ===//
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/VertexCollapseReducer.h"

#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::VertexCollapseReducer;
using V = util::Vector3<double>;

double degrees(double d) {
  return d * 0.017453292519943295;
}

// Test the table: its size, and what angles read as through it.
TEST(GeometryReduction, CornerAngleTable) {
  EXPECT_EQ(6566u, util::getCornerAngleTable().size());
  EXPECT_EQ(0.0, util::getCornerAngleTable().back());
  struct Case {
    double angle, reads, within;
  };
  for (const Case& c : {Case{0.5, 0.0, 0.0}, Case{1.0, 1.334, 1e-3}, Case{60.0, 60.009, 1e-3}, Case{90.0, 90.0, 0.0},
                        Case{179.5, 180.0, 0.0}, Case{0.0, 0.0, 0.0}, Case{180.0, 180.0, 0.0}})
    EXPECT_NEAR(c.reads, util::tabledAcosDegrees(std::cos(degrees(c.angle))), c.within) << c.angle;
  EXPECT_EQ(90.0, util::tabledAcosDegrees(std::cos(degrees(90.0))));
  EXPECT_EQ(0.0, util::tabledAcosDegrees(1.5));
  EXPECT_EQ(180.0, util::tabledAcosDegrees(-1.5));
  EXPECT_TRUE(std::isnan(util::tabledAcosDegrees(std::nan(""))));
}

// Test corner angles against the stored normal: a square has four of 90 degrees, an L hexagon one reflex of 270.
TEST(GeometryReduction, CornerAnglesWithReflexCorners) {
  const Mesh square = vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  std::vector<double> angles;
  VertexCollapseReducer::computeCornerAngles(square.mFaces[0], square.mVertexCoords, square.mFaces[0].mNormal, angles);
  EXPECT_EQ(std::vector<double>(4, 90.0), angles);
  const Mesh ell = vrdtest::polygonMesh({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
  VertexCollapseReducer::computeCornerAngles(ell.mFaces[0], ell.mVertexCoords, ell.mFaces[0].mNormal, angles);
  EXPECT_EQ((std::vector<double>{90, 90, 90, 270, 90, 90}), angles);
}

Mesh tetrahedron() {
  return vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// A flat triangulated n x n grid with a bump in the middle (an open surface).
Mesh bumpyGrid(int n) {
  std::vector<V> coords;
  std::vector<IndexList> faces;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = double(i) / n - 0.5, z = double(j) / n - 0.5;
      coords.emplace_back(x, 0.2 * std::exp(-10 * (x * x + z * z)), z);
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      faces.push_back({a, c, b});
      faces.push_back({b, c, d});
    }
  return vrdtest::meshOf(coords, faces);
}

// Test the small cases through the proxy: x = 0 only untags; a single quad and a triangle keep everything;
// faces with holes keep their and their holes'
// vertices; anything removed drops the line-only meshes.
TEST(GeometryReduction, SmallCases) {
  {
    Mesh* tagged = new Mesh(vrdtest::icosphereMesh(1));
    tagged->mFaces[0].mTagSet = tagged->mTagSets.addTag(kNoIndex, util::Tag{0, 1});
    Mesh* lines =
        new Mesh("lines", {{0, 0, 0}, {1, 0, 0}}, {util::MeshFace(0u, 1u, V(0, 1, 0))}, {}, tagged->mMaterial);
    GeometryAssetProxy proxy("p", std::vector<Mesh*>{tagged, lines});
    EXPECT_EQ(0u, proxy.reduceGeometry(0.0));
    EXPECT_TRUE(tagged->mTagSets.empty());
    EXPECT_EQ(kNoIndex, tagged->mFaces[0].mTagSet);
    EXPECT_EQ(2u, proxy.mMeshes.size());
    const size_t n = tagged->mVertexCoords.size();
    EXPECT_GT(proxy.reduceGeometry(0.5), 0u);
    ASSERT_EQ(1u, proxy.mMeshes.size());
    EXPECT_GE(proxy.mMeshes[0]->mVertexCoords.size(), n / 2);
  }
  struct Case {
    const char* what;
    Mesh mesh;
    double fraction;
  };
  Mesh framed =
      vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, kNoIndex});
  for (Case& c :
       std::vector<Case>{{"single quad", vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 1},
                         {"three vertices", vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 1},
                         {"face with a hole", framed, 1}}) {
    const std::vector<std::vector<uint32_t>> before = [&] {
      std::vector<std::vector<uint32_t>> f;
      for (const auto& face : c.mesh.mFaces)
        f.emplace_back(face.mVertexIndices.begin(), face.mVertexIndices.end());
      return f;
    }();
    GeometryAssetProxy proxy("p", new Mesh(c.mesh));
    EXPECT_EQ(0u, proxy.reduceGeometry(c.fraction)) << c.what;
    ASSERT_EQ(1u, proxy.mMeshes.size()) << c.what;
    EXPECT_EQ(c.mesh.mVertexCoords, proxy.mMeshes[0]->mVertexCoords) << c.what;
    EXPECT_EQ(vrdtest::cornersOf(c.mesh), vrdtest::cornersOf(*proxy.mMeshes[0])) << c.what;
  }
  // Nothing is locked on a closed mesh: asked for all but three, the icosphere gives up at most that many and
  // stays closed; a tetrahedron collapses into two triangles back to back.
  Mesh sphere = vrdtest::icosphereMesh(1);
  const util::FaceHoleMap noHoles(sphere.mHoles);
  VertexCollapseReducer reducer(sphere.mVertexCoords, sphere.mFaces, noHoles);
  const uint64_t removed = reducer.reduce(39);
  EXPECT_GT(removed, 0u);
  EXPECT_LE(removed, 39u);
  for (const auto& [key, uses] : util::buildEdgeMap(sphere.mFaces))
    EXPECT_EQ(0u, uses % 2) << key;
  Mesh tetra = tetrahedron();
  const util::FaceHoleMap none(tetra.mHoles);
  VertexCollapseReducer collapsing(tetra.mVertexCoords, tetra.mFaces, none);
  EXPECT_EQ(1u, collapsing.reduce(1));
  std::vector<IndexList> left;
  for (const auto& face : tetra.mFaces)
    if (face.getCornerCount() != 0)
      left.push_back(face.mVertexIndices);
  ASSERT_EQ(2u, left.size());
  EXPECT_EQ(std::set<uint32_t>(left[0].begin(), left[0].end()), std::set<uint32_t>(left[1].begin(), left[1].end()));
}

// Test the order: the first collapse takes the cheapest vertex, the lowest index among equal costs.
TEST(GeometryReduction, CheapestLowestIndexFirst) {
  for (int levels : {1, 2}) {
    Mesh mesh = vrdtest::icosphereMesh(levels);
    const util::FaceHoleMap holes(mesh.mHoles);
    VertexCollapseReducer reducer(mesh.mVertexCoords, mesh.mFaces, holes);
    uint32_t cheapest = 0;
    const auto& states = reducer.getVertexStates();
    for (uint32_t v = 1; v < states.size(); ++v)
      if (states[v].mCost < states[cheapest].mCost)
        cheapest = v;
    ASSERT_EQ(1u, reducer.reduce(1));
    std::set<uint32_t> used;
    for (const auto& face : mesh.mFaces)
      used.insert(face.mVertexIndices.begin(), face.mVertexIndices.end());
    EXPECT_EQ(0u, used.count(cheapest)) << levels;
    EXPECT_EQ(mesh.mVertexCoords.size() - 1, used.size()) << levels;
  }
}

Mesh torus(int n, int m) {
  std::vector<V> coords;
  std::vector<IndexList> faces;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
      coords.emplace_back((3 + std::cos(b)) * std::cos(a), std::sin(b), (3 + std::cos(b)) * std::sin(a));
    }
  auto at = [&](int i, int j) { return uint32_t(((i + n) % n) * m + (j + m) % m); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
      faces.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  return vrdtest::meshOf(coords, faces);
}

// Test the invariants on closed triangle meshes at three fractions: no surviving triangle faces inward, every edge
// keeps an even use count, at least keep vertices are left and the volume stays within 5 %; open grids keep every
// boundary vertex where it was.
TEST(GeometryReduction, ClosedMeshesStayClosedAndOutward) {
  struct Shape {
    const char* what;
    Mesh mesh;
    bool isTorus;
  };
  std::vector<Shape> shapes;
  shapes.push_back({"icosphere 2562", vrdtest::icosphereMesh(4), false});
  shapes.push_back({"icosphere 10242", vrdtest::icosphereMesh(5), false});
  shapes.push_back({"torus", torus(60, 24), true});
  for (Shape& s : shapes) {
    // The torus winds the other way round: make it outward first.
    if (s.isTorus && s.mesh.getVolume() < 0)
      s.mesh.reverseFaces();
    const double volume = s.mesh.getVolume();
    for (double x : {0.25, 0.5, 0.75}) {
      GeometryAssetProxy proxy("p", new Mesh(s.mesh));
      const uint64_t n = s.mesh.mVertexCoords.size();
      const uint64_t keep = std::max<uint64_t>(uint64_t(double(n) * (1 - x)), 3);
      const uint64_t removed = proxy.reduceGeometry(x);
      EXPECT_GT(removed, 0u) << s.what << " " << x;
      Mesh& out = *proxy.mMeshes[0];
      EXPECT_TRUE(vrdtest::checkMeshInvariants(out)) << s.what;
      EXPECT_EQ(n - removed, out.mVertexCoords.size());
      EXPECT_GE(out.mVertexCoords.size(), keep) << s.what << " " << x;
      for (const auto& [key, uses] : util::buildEdgeMap(out.mFaces))
        EXPECT_EQ(0u, uses % 2) << s.what << " " << x << " edge " << key;
      out.updateFaceNormals();
      for (const auto& face : out.mFaces) {
        V centroid;
        for (uint32_t v : face.mVertexIndices)
          centroid += out.mVertexCoords[v];
        centroid = centroid * (1.0 / face.getCornerCount());
        V away = centroid;
        if (s.isTorus) {
          V core(centroid.x, 0, centroid.z);
          core = core * (3.0 / core.length());
          away = centroid - core;
        }
        EXPECT_GT(face.mNormal.dot(away), 0.0) << s.what << " " << x;
      }
      EXPECT_NEAR(volume, out.getVolume(), 0.05 * volume) << s.what << " " << x;
    }
  }

  const Mesh grid = bumpyGrid(30);
  GeometryAssetProxy proxy("p", new Mesh(grid));
  EXPECT_GT(proxy.reduceGeometry(0.5), 0u);
  std::set<std::array<double, 3>> left;
  for (const auto& face : proxy.mMeshes[0]->mFaces)
    for (uint32_t v : face.mVertexIndices) {
      const V& p = proxy.mMeshes[0]->mVertexCoords[v];
      left.insert({p.x, p.y, p.z});
    }
  for (const V& p : grid.mVertexCoords)
    if (std::fabs(p.x) == 0.5 || std::fabs(p.z) == 0.5) {
      EXPECT_EQ(1u, left.count({p.x, p.y, p.z})) << p.x << " " << p.z;
    }
}

} // namespace
