//===- tests/util/mesh/MeshChecksTest.cpp - The shared mesh test support --===//
#include "support/MeshChecks.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using util::IndexList;
using util::MeshFace;
using V = util::Vector3<double>;

util::Mesh toMesh(const vrdtest::MeshText& text) {
  return util::Mesh("model", text.coords, text.faces, text.holes);
}

// Test that meshes and polygon batches cross to Python and back unchanged.
TEST(MeshChecks, TextFormsRoundTripThroughPython) {
  VRD_REQUIRE_PYTHON();
  const std::vector<V> coords{{0.1, -2.5e-7, 3}, {1e300, 0, -0.0}, {1, 1, 1}, {0.3, 0.2, 0.1}};
  const util::Mesh mesh("m", coords, {MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{3, 2, 1})},
                        IndexList{0, 1, util::kNoIndex});
  const std::string echo = std::string(vrdtest::kMeshTextPython) + R"PY(
for m in read_meshes(sys.stdin):
    write_mesh(m['vertices'], m['faces'], m['holes'])
)PY";
  const std::vector<vrdtest::MeshText> back =
      vrdtest::parseMeshText(vrdtest::runPython(echo, vrdtest::meshToText(mesh) + vrdtest::meshToText(mesh)));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].coords, coords);
  ASSERT_EQ(back[1].faces.size(), 2u);
  EXPECT_EQ(back[1].faces[1].mVertexIndices, (IndexList{3, 2, 1}));
  EXPECT_EQ(back[1].holes, mesh.mHoles);
  EXPECT_EQ(vrdtest::renderCorners(toMesh(back[1])), vrdtest::renderCorners(mesh));

  const std::vector<vrdtest::Polygon> polygons{{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}},
                                               {{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}};
  const std::string count = std::string(vrdtest::kMeshTextPython) + R"PY(
for p in read_polygons(sys.stdin):
    print(len(p), sum(len(r) for r in p), p[0][1][0])
)PY";
  EXPECT_EQ(vrdtest::runPython(count, vrdtest::polygonsToText(polygons)), "2 6 4.0\n1 3 1.0\n");
}

// Test the model reader on OBJ and OFF files of assimp-testmodels: the
// meshes it prints are valid and keep their face counts.
TEST(MeshChecks, ModelReaderReadsTestModels) {
  const std::vector<std::string> files = {"/OBJ/box.obj", "/OBJ/concave_polygon.obj", "/OBJ/spider.obj",
                                          "/OFF/Cube.off", "/OFF/Wuson.off"};
  VRD_REQUIRE_ASSIMP_MODELS(files);
  const std::vector<vrdtest::MeshText> models = vrdtest::readAssimpModels(files);
  ASSERT_EQ(models.size(), 5u);
  const size_t faceCounts[] = {6, 1, 0, 6, 3732};
  for (size_t m = 0; m < models.size(); ++m) {
    const util::Mesh mesh = toMesh(models[m]);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh)) << files[m];
    if (faceCounts[m] != 0) {
      EXPECT_EQ(mesh.mFaces.size(), faceCounts[m]) << files[m];
    }
  }
  EXPECT_GT(models[2].faces.size(), 1000u); // the spider
  EXPECT_EQ(models[3].coords[0], V(-0.5, -0.5, 0.5));
}

// Test that the corner rendering shows tags as tag sets, so renumbering the
// table leaves it unchanged, and that it tells a changed uv apart.
TEST(MeshChecks, CornerRenderingIgnoresNumbering) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  util::Mesh a("a", coords, {MeshFace(IndexList{0, 1, 2})});
  util::Mesh b = a;
  const util::Tag t{0, 5}, u{0, 6};
  a.mTagSets.findOrAdd({t});
  a.mFaces[0].mTagSet = a.mTagSets.findOrAdd({u});
  b.mFaces[0].mTagSet = b.mTagSets.findOrAdd({u});
  a.mFaces[0].mIndexLayers.fillLayer(10, 3, 0);
  b.mFaces[0].mIndexLayers.fillLayer(10, 3, b.mTagSets.findOrAdd({t}));
  a.mUVSets[2] = {{0.5, 0.5}};
  b.mUVSets[2] = {{9, 9}, {0.5, 0.5}};
  a.mFaces[0].mIndexLayers.fillLayer(2, 3, 0);
  b.mFaces[0].mIndexLayers.fillLayer(2, 3, 1);
  EXPECT_EQ(vrdtest::renderCorners(a), vrdtest::renderCorners(b));
  b.mUVSets[2][1].x = 0.25;
  EXPECT_NE(vrdtest::renderCorners(a), vrdtest::renderCorners(b));
}

} // namespace
