//===- tests/core/shapes/ShapeHolesTest.cpp - Holes and layers over a shape's meshes ===//
#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Vec = util::Vector3<double>;
constexpr uint32_t kEnd = util::kNoIndex;

Shape* withMeshes(Shape& shape, std::vector<util::Mesh*> meshes) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("m", meshes)));
  return &shape;
}

util::Mesh* square() {
  return new util::Mesh(vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}

// Test counting holes over all meshes: none without a hole list, the
// entries between each outer face and the group's end otherwise.
TEST(ShapeHoles, CountHoles) {
  Shape plain;
  withMeshes(plain, {square()});
  EXPECT_EQ(0u, plain.countHoles());
  EXPECT_FALSE(plain.isConcave());

  Shape holed;
  util::Mesh* first = square();
  first->mHoles = {3, 5, 6, kEnd, 7, kEnd};
  util::Mesh* second = square();
  second->mHoles = {0, 1, kEnd};
  withMeshes(holed, {first, second});
  EXPECT_EQ(3u, holed.countHoles());
  // A mesh with holes is concave whatever its corners.
  EXPECT_TRUE(holed.isConcave());
}

// Test isConcave on an L-shaped face: a reflex corner is enough.
TEST(ShapeHoles, ConcaveFace) {
  Shape shape;
  withMeshes(shape, {square(), new util::Mesh(vrdtest::polygonMesh(
                                   {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}))});
  EXPECT_TRUE(shape.isConcave());
}

// Test removing the tracking layer: the proxy is detached and layer 0
// emptied only when some mesh has values there; otherwise the proxy stays
// (same pointer), also with values in another layer only.
TEST(ShapeHoles, RemoveTrackingVertexLayers) {
  struct Case {
    const char* name;
    bool layer0, layer1;
  } cases[] = {
      {"no layers", false, false}, {"layer 1 only", false, true}, {"layer 0", true, false}, {"both", true, true}};
  for (const Case& c : cases) {
    Shape shape;
    util::Mesh* untracked = square();
    util::Mesh* mesh = square();
    if (c.layer0)
      mesh->setVertexLayer(0, util::IndexList{0, 1, kEnd, 3});
    if (c.layer1)
      mesh->setVertexLayer(1, util::IndexList{4, 5, 6, 7});
    withMeshes(shape, {untracked, mesh});
    const GeometryAssetProxyRef other = shape.mGeometry;
    shape.removeTrackingVertexLayers();
    EXPECT_EQ(c.layer0, other.get() != shape.mGeometry.get()) << c.name;
    const util::Mesh& after = *shape.mGeometry->mMeshes[1];
    EXPECT_TRUE(after.mVertexLayers.empty() || after.mVertexLayers[0].empty()) << c.name;
    if (c.layer1) {
      ASSERT_LE(2u, after.mVertexLayers.size()) << c.name;
      EXPECT_EQ((util::IndexList{4, 5, 6, 7}), after.mVertexLayers[1]) << c.name;
    }
    if (c.layer0) {
      EXPECT_EQ((util::IndexList{0, 1, kEnd, 3}), other->mMeshes[1]->mVertexLayers[0]) << c.name;
    }
  }
}

} // namespace
