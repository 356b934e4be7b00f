//===- tests/util/triangulation/TriangulatorSharedTest.cpp ----------------===//
//
// Linked against the shared core: a host or plug-in triangulates through
// the public headers only.
//
//===----------------------------------------------------------------------===//
#include "util/MaterialRuns.h"
#include "util/Mesh.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using V = util::Vector3<double>;

// A 4 by 4 square with a 2 by 2 hole. Face 1 is the hole and turns clockwise, against the outer
// face 0; the hole list names the outer face, then its hole, and kNoIndex ends the group.
util::Mesh ringMesh() {
  const std::vector<V> coords{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  util::Mesh mesh("ring", coords,
                  std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2, 3}),
                                              util::MeshFace(util::IndexList{4, 5, 6, 7})},
                  util::IndexList{0, 1, util::kNoIndex});
  mesh.updateFaceNormals();
  return mesh;
}

// Test both modes, the split by material and the failures through the
// shared core.
TEST(TriangulatorShared, EveryModeThroughTheSharedCore) {
  util::Triangulator triangulator;
  const util::Mesh ring = ringMesh();
  util::IndexList origins;
  std::unique_ptr<util::Mesh> triangles = triangulator.triangulateMesh(ring, &origins, true);
  // Eight corners and one hole give 8 + 2 * 1 - 2 = 8 triangles, each with one origin entry.
  EXPECT_EQ(triangles->mFaces.size(), 8u);
  EXPECT_EQ(origins.size(), 8u);
  std::unique_ptr<util::TriangleMesh> indexed =
      triangulator.triangulateToTriangleMesh(ring, std::make_unique<util::TriangleMesh::Points>(ring.mVertexCoords), 1);
  EXPECT_EQ(indexed->mIndices->size(), 24u);
  EXPECT_EQ(indexed->mEdges->size(), 16u);
  // The box holds the three minima before the three maxima, so entry 3 is the largest x.
  EXPECT_EQ((*indexed->getBoundingBox())[3], 4.0);
  EXPECT_EQ(ring.getCornerCountWithHoles(0), 8u);

  util::Mesh broken = ring;
  // The mesh has only faces 0 and 1, so a hole entry of 9 names no face.
  broken.mHoles = {0, 9, util::kNoIndex};
  EXPECT_THROW(triangulator.triangulateMesh(broken, nullptr, false), std::runtime_error);

  std::vector<std::unique_ptr<util::Mesh>> parts;
  util::Mesh twoMaterials = *triangles;
  const util::Material material(util::Shader::getDefaultShader());
  // Triangles 0 to 3 and 4 to 7 get the same material, so the split must yield one part with all 8
  // faces, not two.
  twoMaterials.setMaterials({material, material}, {0, 4});
  twoMaterials.splitByMaterial(parts);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->mFaces.size(), 8u);
  std::vector<util::Material> runs;
  util::IndexList starts;
  // Runs starting at 0 and 1 with equal materials join into one that starts at 0.
  util::buildMaterialRuns(twoMaterials.mMaterials, util::IndexList{0, 1}, runs, starts);
  EXPECT_EQ(starts, util::IndexList{0});
}

} // namespace
