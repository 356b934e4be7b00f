//===- tests/util/meshrepair/GeometryCleanupTest.cpp - Cleaning geometry --===//
#include "util/meshrepair/GeometryCleanup.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using vrdtest::meshOf;
using V = util::Vector3<double>;

// A mesh that counts its destructions, to see when a proxy deletes it.
int gDestroyed = 0;
class CountedMesh : public Mesh {
public:
  explicit CountedMesh(const Mesh& mesh) : Mesh(mesh) {}
  ~CountedMesh() override { ++gDestroyed; }
};

V scopeOf(const GeometryAssetProxy& proxy, double factor = 1) {
  const util::BoundingBox box = proxy.getBoundingBox();
  return V(box[3] - box[0], box[4] - box[1], box[5] - box[2]) * factor;
}

// A square of side s in the plane z = 0 and a second one sharing its right
// side, turned about that side by \p degrees.
Mesh foldedQuads(double degrees, double s = 1) {
  const double a = degrees * util::kDegreesToRadians;
  return meshOf({{0, 0, 0},
                 {s, 0, 0},
                 {s, s, 0},
                 {0, s, 0},
                 {s + s * std::cos(a), 0, s * std::sin(a)},
                 {s + s * std::cos(a), s, s * std::sin(a)}},
                {{0, 1, 2, 3}, {1, 4, 5, 2}});
}

// Two triangles whose vertices 1 and 3 lie \p gap apart along x.
Mesh trianglesApart(double size, double gap) {
  return meshOf({{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {size + gap, 0, 0}, {2 * size, 0, 0}, {2 * size, size, 0}},
                {{0, 1, 2}, {3, 4, 5}});
}

// A unit square and, far from it, a triangle of area \p area with sides
// longer than 8e-4.
Mesh squareAndSliver(double area) {
  return meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 0}, {5.002, 5, 0}, {5.001, 5 + area / 1e-3, 0}},
                {{0, 1, 2, 3}, {4, 5, 6}});
}

// Test the limits derived from the tolerance at t = 0 and t = 1: the weld
// distance (selector 7 welds only), the angle of coplanar merging and the
// area threshold of small faces.
TEST(GeometryCleanup, DerivedLimitsTable) {
  struct Case {
    const char* name;
    Mesh mesh;
    int32_t selector;
    double t;
    int32_t result;
    size_t faces;
  };
  std::vector<Case> cases;
  cases.push_back({"weld 7.9e-4 at t = 0", trianglesApart(1, 7.9e-4), 7, 0, 1, 2});
  cases.push_back({"no weld 8.1e-4 at t = 0", trianglesApart(1, 8.1e-4), 7, 0, 0, 2});
  cases.push_back({"weld 0.99 at t = 1", trianglesApart(10, 0.99), 7, 1, 1, 2});
  cases.push_back({"no weld 1.01 at t = 1", trianglesApart(10, 1.01), 7, 1, 0, 2});
  cases.push_back({"merge 0.09 degrees at t = 0", foldedQuads(0.09), 1, 0, 1, 1});
  cases.push_back({"no merge 0.11 degrees at t = 0", foldedQuads(0.11), 1, 0, 0, 2});
  cases.push_back({"merge 9.9 degrees at t = 1", foldedQuads(9.9, 10), 1, 1, 1, 1});
  cases.push_back({"no merge 10.1 degrees at t = 1", foldedQuads(10.1, 10), 1, 1, 0, 2});
  cases.push_back({"area 6e-7 goes at t = 0", squareAndSliver(6e-7), 2, 0, 1, 1});
  cases.push_back({"area 7e-7 stays at t = 0", squareAndSliver(7e-7), 2, 0, 0, 2});
  for (Case& c : cases) {
    GeometryAssetProxyRef holder(new GeometryAssetProxy("g", new Mesh(c.mesh)));
    const GeometryAssetProxy* before = holder.get();
    EXPECT_EQ(cleanupGeometryKernel(holder, scopeOf(*holder), c.selector, c.t), c.result) << c.name;
    EXPECT_EQ(holder.get() == before, c.result == 0) << c.name;
    ASSERT_EQ(holder->mMeshes.size(), 1u) << c.name;
    EXPECT_EQ(holder->mMeshes[0]->mFaces.size(), c.faces) << c.name;
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*holder->mMeshes[0])) << c.name;
  }
}

// Test selector 2 on two coincident quads with their own vertices: the weld
// joins the vertices, the duplicate face goes, one quad is left.
TEST(GeometryCleanup, CoincidentQuadsBecomeOne) {
  const std::vector<V> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<V> coords = corners;
  coords.insert(coords.end(), corners.begin(), corners.end());
  GeometryAssetProxyRef holder(new GeometryAssetProxy("g", new Mesh(meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}}))));
  EXPECT_EQ(cleanupGeometryKernel(holder, V(1, 1, 1), 2, 0), 1);
  ASSERT_EQ(holder->mMeshes.size(), 1u);
  EXPECT_EQ(vrdtest::cornersOf(*holder->mMeshes[0]), (std::vector<IndexList>{{0, 1, 2, 3}}));
  EXPECT_EQ(holder->mMeshes[0]->mVertexCoords.size(), 4u);
}

// Test that when every face would go, the result is -1 and the holder keeps
// its proxy untouched; the copy is simply deleted.
TEST(GeometryCleanup, NothingLeftKeepsTheGeometry) {
  gDestroyed = 0;
  {
    Mesh tiny = meshOf({{0, 0, 0}, {0.002, 0, 0}, {0.001, 0.0005, 0}}, {{0, 1, 2}});
    GeometryAssetProxyRef holder(new GeometryAssetProxy("g", new CountedMesh(tiny)));
    GeometryAssetProxy* before = holder.get();
    const std::string shown = vrdtest::renderCorners(*before->mMeshes[0]);
    EXPECT_EQ(cleanupGeometryKernel(holder, scopeOf(*holder), 2, 0), -1);
    EXPECT_EQ(holder.get(), before);
    EXPECT_EQ(before->mRefCount.load(), 1u);
    EXPECT_EQ(vrdtest::renderCorners(*before->mMeshes[0]), shown);
    EXPECT_EQ(gDestroyed, 0);
  }
  EXPECT_EQ(gDestroyed, 1);
}

// Test selector 0 on a clean box: nothing changes, the copy is discarded and
// the shape keeps the very same proxy; a square with a straight vertex in a
// side loses it.
TEST(GeometryCleanup, StraightVertices) {
  GeometryAssetProxyRef box(new GeometryAssetProxy("box", new Mesh(vrdtest::boxMesh(V(0, 0, 0), V(1, 2, 3)))));
  const GeometryAssetProxy* before = box.get();
  EXPECT_EQ(cleanupGeometryKernel(box, V(1, 2, 3), 0, 0), 0);
  EXPECT_EQ(box.get(), before);
  EXPECT_EQ(box->mRefCount.load(), 1u);

  for (const int32_t selector : {0, 3}) {
    GeometryAssetProxyRef square(new GeometryAssetProxy(
        "s", new Mesh(meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2, 3, 4}}))));
    EXPECT_EQ(cleanupGeometryKernel(square, V(2, 2, 0), selector, 0), 1) << selector;
    EXPECT_EQ(square->mMeshes[0]->mFaces[0].getCornerCount(), 4u) << selector;
    EXPECT_EQ(square->mMeshes[0]->mVertexCoords.size(), 4u) << selector;
  }
}

// Test line meshes: a line-only geometry is not welded (selectors 0 and 7
// answer 0); beside a face mesh that welds, the line mesh is dropped and the
// result is 1.
TEST(GeometryCleanup, LineMeshes) {
  Mesh lines("lines");
  lines.mVertexCoords = {{0, 0, 0}, {1e-5, 0, 0}, {1, 1, 1}};
  lines.mLines = {MeshFace(0, 2, V(0, 1, 0)), MeshFace(1, 2, V(0, 1, 0))};
  for (const int32_t selector : {0, 7}) {
    GeometryAssetProxyRef lineHolder(new GeometryAssetProxy("l", new Mesh(lines)));
    EXPECT_EQ(cleanupGeometryKernel(lineHolder, V(1, 1, 1), selector, 0), 0) << selector;
  }

  GeometryAssetProxyRef both(new GeometryAssetProxy("b", {new Mesh(trianglesApart(1, 1e-4)), new Mesh(lines)}));
  EXPECT_EQ(cleanupGeometryKernel(both, scopeOf(*both), 7, 0), 1);
  ASSERT_EQ(both->mMeshes.size(), 1u);
  EXPECT_FALSE(both->mMeshes[0]->mFaces.empty());
}

// Test that the tolerance is measured in scope units: 0.0005 apart in the
// asset is 0.001 in a scope twice the asset's size, too far at t = 0; and
// that an installed copy holds scope coordinates, the old frame, count 1,
// while the old proxy is released (deleted when nobody else holds it).
TEST(GeometryCleanup, ScopeCoordinatesAndInstallation) {
  const Mesh asset = trianglesApart(1, 5e-4);
  GeometryAssetProxyRef stretched(new GeometryAssetProxy("g", new Mesh(asset)));
  EXPECT_EQ(cleanupGeometryKernel(stretched, scopeOf(*stretched, 2), 7, 0), 0);

  gDestroyed = 0;
  GeometryAssetProxyRef holder(new GeometryAssetProxy("g", new CountedMesh(asset)));
  holder->mFrameOffset = V(0, 0, 0);
  GeometryAssetProxyRef other = holder;
  GeometryAssetProxy* old = holder.get();
  const V scope = scopeOf(*holder, 0.5);
  EXPECT_EQ(cleanupGeometryKernel(holder, scope, 7, 0), 1);
  EXPECT_NE(holder.get(), old);
  EXPECT_EQ(holder->mRefCount.load(), 1u);
  EXPECT_EQ(old->mRefCount.load(), 1u);
  EXPECT_EQ(gDestroyed, 0);
  EXPECT_TRUE(holder->hasDefaultFrame());
  EXPECT_EQ(holder->mName, "g");
  const util::BoundingBox box = holder->getBoundingBox();
  EXPECT_NEAR(box[3] - box[0], scope.x, 1e-12);
  EXPECT_NEAR(box[4] - box[1], scope.y, 1e-12);
  EXPECT_EQ(holder->mMeshes[0]->mVertexCoords.size(), 5u);
  other.reset(nullptr);
  EXPECT_EQ(gDestroyed, 1);
}

} // namespace
