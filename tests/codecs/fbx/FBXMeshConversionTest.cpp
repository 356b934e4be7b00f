//===- tests/codecs/fbx/FBXMeshConversionTest.cpp - Prepared meshes as FBX meshes ===//
#include "codecs/fbx/FBXMeshConversion.h"
#include "codecs/fbx/fbxio/SceneWriter.h"

#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

/// A square with a square hole (faces 0 and 1), a triangle (face 2) whose normals are given, uv set 0 on the
/// square and the triangle, set 1 empty, set 2 on the triangle only.
std::shared_ptr<vrdx::Mesh> courtyardAndTriangle(bool triangleNormals = true) {
  vrdx::MeshBuilder b;
  b.setName(L"m");
  b.addVertexCoords(
      {0, 0, 0, 0, 0, 20, 20, 0, 20, 20, 0, 0, 5, 0, 5, 15, 0, 5, 15, 0, 15, 5, 0, 15, 30, 0, 0, 31, 0, 0, 30, 0, 1});
  b.addNormalCoords({0, 1, 0, 0, -1, 0});
  b.addUVCoords(0, {0, 0, 1, 0, 1, 1, 0, 1});
  b.addUVCoords(2, {0.5, 0.5, 0.25, 0.25, 0.75, 0.75});
  const uint32_t outer = b.addFace({0, 1, 2, 3}, {}, 0, {0, 0, 0, 0}, {{0, 1, 2, 3}});
  const uint32_t hole = b.addFace({4, 5, 6, 7}, {}, 0, {1, 1, 1, 1}, {});
  b.addFaceHoleIndex(outer, hole);
  const uint32_t triangle =
      b.addFace({8, 9, 10}, {}, 0, triangleNormals ? std::vector<uint32_t>{0, 1, 0} : std::vector<uint32_t>{},
                {{0, 1, 2}, {}, {0, 1, 2}});
  (void)triangle;
  return b.createSharedAndReset();
}

std::vector<std::vector<int32_t>> polygons(const fbxio::Mesh& mesh) {
  std::vector<std::vector<int32_t>> out;
  for (size_t p = 0; p < mesh.polygonCount(); ++p)
    out.emplace_back(mesh.polygonVertices.begin() + static_cast<std::ptrdiff_t>(mesh.polygonStarts[p]),
                     mesh.polygonVertices.begin() + static_cast<std::ptrdiff_t>(mesh.polygonStarts[p + 1]));
  return out;
}

} // namespace

// Test the polygons and hole flags: with hole output the hole follows its outer face and is flagged true
// (ByPolygon, Direct); without it hole faces are not written and there is no hole element. Smoothing is one
// AllSame value 0 with direct reference either way.
TEST(FBXMeshConversion, HolesFollowTheirOuterFace) {
  const auto mesh = courtyardAndTriangle();
  ASSERT_EQ(0, mesh->getFaceEncirclingFace(1));
  for (bool writeHoles : {true, false}) {
    SCOPED_TRACE(writeHoles);
    fbxio::Mesh out;
    fbx::MeshConversionSettings settings;
    settings.writeHoles = writeHoles;
    fbx::convertMesh(*mesh, settings, out);
    EXPECT_EQ(11u, out.controlPoints.size());
    if (writeHoles) {
      EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}}), polygons(out));
      ASSERT_EQ(1u, out.holes.size());
      EXPECT_EQ(fbxio::MappingMode::ByPolygon, out.holes[0].mapping);
      EXPECT_EQ(fbxio::ReferenceMode::Direct, out.holes[0].reference);
      EXPECT_EQ((std::vector<int32_t>{0, 1, 0}), out.holes[0].direct);
    } else {
      EXPECT_EQ((std::vector<std::vector<int32_t>>{{0, 1, 2, 3}, {8, 9, 10}}), polygons(out));
      EXPECT_TRUE(out.holes.empty());
    }
    ASSERT_EQ(1u, out.smoothing.size());
    EXPECT_EQ(fbxio::MappingMode::AllSame, out.smoothing[0].mapping);
    EXPECT_EQ(fbxio::ReferenceMode::Direct, out.smoothing[0].reference);
    EXPECT_EQ(std::vector<int32_t>{0}, out.smoothing[0].direct);
  }
}

// Test the normals: INDEXED gives every normal once and one index per polygon vertex, SEPARATED one normal per
// polygon vertex; a mesh with a written face without normal indices gets no normal element.
TEST(FBXMeshConversion, NormalsIndexedSeparatedOrNone) {
  const auto mesh = courtyardAndTriangle();
  fbx::MeshConversionSettings settings;
  settings.writeHoles = true;
  fbxio::Mesh indexed;
  fbx::convertMesh(*mesh, settings, indexed);
  ASSERT_EQ(1u, indexed.normals.size());
  EXPECT_EQ(fbxio::ReferenceMode::IndexToDirect, indexed.normals[0].reference);
  EXPECT_EQ(fbxio::MappingMode::ByPolygonVertex, indexed.normals[0].mapping);
  EXPECT_EQ(2u, indexed.normals[0].direct.size());
  EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0}), indexed.normals[0].index);

  settings.indexedNormals = false;
  fbxio::Mesh separated;
  fbx::convertMesh(*mesh, settings, separated);
  ASSERT_EQ(1u, separated.normals.size());
  EXPECT_EQ(fbxio::ReferenceMode::Direct, separated.normals[0].reference);
  ASSERT_EQ(11u, separated.normals[0].direct.size());
  EXPECT_EQ((fbxio::Vec3{0, -1, 0}), separated.normals[0].direct[9]);

  fbxio::Mesh none;
  fbx::convertMesh(*courtyardAndTriangle(false), settings, none);
  EXPECT_TRUE(none.normals.empty());
}

// Test the uv layers: ALL gives uvSet0 on layer 0, layer 1 without a uv element, uvSet2 on layer 2, with -1 for
// every corner of a face that has no coordinates in the set (the hole in set 0, the square in set 2); FIRST gives
// uvSet0 only; NONE no uv element. The written file keeps layer 1 free.
TEST(FBXMeshConversion, UVLayersByIndexWithUnmappedCorners) {
  const auto mesh = courtyardAndTriangle();
  fbx::MeshConversionSettings settings;
  settings.writeHoles = true;
  fbxio::Mesh all;
  fbx::convertMesh(*mesh, settings, all);
  ASSERT_EQ(3u, all.uvSets.size());
  EXPECT_EQ("uvSet0", all.uvSets[0].name);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, -1, -1, -1, -1, 0, 1, 2}), all.uvSets[0].index);
  EXPECT_EQ(fbxio::MappingMode::None, all.uvSets[1].mapping);
  EXPECT_EQ("uvSet2", all.uvSets[2].name);
  EXPECT_EQ((std::vector<int32_t>{-1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2}), all.uvSets[2].index);
  EXPECT_EQ(fbxio::ReferenceMode::IndexToDirect, all.uvSets[2].reference);

  fbxio::Scene scene;
  fbxio::Mesh& written = scene.addMesh(5, "m");
  fbx::convertMesh(*mesh, settings, written);
  const fbxio::Document document = fbxio::writeScene(scene, fbxio::IOSettings(), [] { return int64_t{0}; });
  const fbxio::Record* geometry = nullptr;
  for (const fbxio::Record& record : document.records)
    if (record.name == "Objects")
      for (const fbxio::Record& object : record.children)
        if (object.name == "Geometry")
          geometry = &object;
  ASSERT_NE(nullptr, geometry);
  std::vector<std::string> uvLayers;
  std::vector<int64_t> layersWithUV;
  for (const fbxio::Record& child : geometry->children) {
    if (child.name == "LayerElementUV")
      uvLayers.push_back(std::to_string(std::get<int32_t>(child.properties[0].value())));
    if (child.name == "Layer")
      for (const fbxio::Record& element : child.children)
        if (element.name == "LayerElement" &&
            std::get<std::string>(element.children[0].properties[0].value()) == "LayerElementUV")
          layersWithUV.push_back(std::get<int32_t>(child.properties[0].value()));
  }
  EXPECT_EQ((std::vector<std::string>{"0", "2"}), uvLayers);
  EXPECT_EQ((std::vector<int64_t>{0, 2}), layersWithUV);

  settings.textureCoordinates = 1;
  fbxio::Mesh first;
  fbx::convertMesh(*mesh, settings, first);
  ASSERT_EQ(1u, first.uvSets.size());
  EXPECT_EQ("uvSet0", first.uvSets[0].name);
  settings.textureCoordinates = 0;
  fbxio::Mesh none;
  fbx::convertMesh(*mesh, settings, none);
  EXPECT_TRUE(none.uvSets.empty());
}
