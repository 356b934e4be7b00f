//===- tests/core/shapes/ShapeOcclusionMeshesTest.cpp - Occluder meshes ---===//
#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using util::Mesh;
using V = util::Vector3<double>;

// Test which meshes of a shape an occluder gets: with closedOnly a quad and
// an open box are left out, and a box that closes only after welding is
// taken in its welded form; without it every mesh is taken.
TEST(ShapeOcclusionMeshes, ClosedOnlyKeepsClosedSurfaces) {
  Mesh openBox = vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1));
  openBox.mFaces.pop_back();
  const std::vector<Mesh*> meshes{new Mesh(vrdtest::polygonMesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)})),
                                  new Mesh(openBox), new Mesh(vrdtest::boxMesh(V(2, 0, 0), V(3, 1, 1))),
                                  new Mesh(vrdtest::boxWithSplitCorners())};
  Shape shape;
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("parts", meshes)));
  const Mesh* quad = meshes[0];
  const Mesh* closed = meshes[2];
  const Mesh* split = meshes[3];

  std::unordered_map<const Mesh*, const Mesh*> cache;
  std::vector<std::unique_ptr<Mesh>> owned;
  std::vector<const Mesh*> closedOnly;
  shape.collectOcclusionMeshes(closedOnly, cache, owned, true);
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(closedOnly, (std::vector<const Mesh*>{closed, owned[0].get()}));
  EXPECT_EQ(owned[0]->mVertexCoords.size(), 8u);
  // The quad is skipped before it is welded.
  EXPECT_EQ(cache.count(quad), 0u);
  EXPECT_EQ(cache.at(split), owned[0].get());

  std::vector<const Mesh*> all;
  shape.collectOcclusionMeshes(all, cache, owned, false);
  EXPECT_EQ(all, (std::vector<const Mesh*>{quad, meshes[1], closed, owned[0].get()}));
  EXPECT_EQ(owned.size(), 1u);
}

} // namespace
