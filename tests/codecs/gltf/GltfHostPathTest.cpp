//===- tests/codecs/gltf/GltfHostPathTest.cpp - A glTF asset as an initial shape ===//
//
// The host's path: an initial shape whose geometry is resolved from a GLB
// (vrd::InitialShapeBuilder::resolveGeometry), generated with the example
// rule and written by the OBJ encoder; tinyobjloader reads the triangles
// and the box that libassimp reads from the GLB.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "codecs/obj/ObjHostPath.h"

#include "support/TestFiles.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

using Extent = objtest::TriangleExtent;

Extent assimpExtent(const std::filesystem::path& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_Triangulate | aiProcess_PreTransformVertices);
  Extent extent;
  for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m)
    for (unsigned f = 0; f < scene->mMeshes[m]->mNumFaces; ++f) {
      const aiFace& face = scene->mMeshes[m]->mFaces[f];
      if (face.mNumIndices != 3)
        continue;
      ++extent.triangles;
      for (unsigned c = 0; c < 3; ++c) {
        const aiVector3D& v = scene->mMeshes[m]->mVertices[face.mIndices[c]];
        extent.add(v.x, v.y, v.z);
      }
    }
  return extent;
}

class GltfHostPathTest : public gltftest::GltfImportTest {};

TEST_F(GltfHostPathTest, InitialShapeFromGlbThroughTheObjEncoder) {
  // (Not a document of several scenes: libassimp reads the default one only,
  // this decoder every scene.)
  for (const char* asset : {"provider/house.glb", "accessors/interleaved.glb", "modes/strip5.glb"}) {
    SCOPED_TRACE(asset);
    const std::filesystem::path file = gltftest::fixtureFolder() / asset;
    const std::wstring key = L"assets/" + util::toUTF16FromOSNarrow(file.filename().string());
    const std::string obj = objtest::objOfAssetShape(key, gltftest::fileURIText(file));
    ASSERT_FALSE(obj.empty());
    const Extent expected = assimpExtent(file);
    const Extent actual = objtest::tinyObjExtent(obj);
    EXPECT_EQ(expected.triangles, actual.triangles);
    for (size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(expected.box[k], actual.box[k], 1e-5) << k;
  }
}

} // namespace
