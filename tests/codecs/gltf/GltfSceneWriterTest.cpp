//===- tests/codecs/gltf/GltfSceneWriterTest.cpp - Assembly on instances ---===//
//
// The scene assembly on instance records built directly (a finalized
// instance is only made by the encode preparator): instancing with and
// without materials, mixed line and polygon meshes, the vertex blocks with
// their normals and texture coordinates, and the statistics. Every
// assembled document goes through the Khronos validator as a GLB.
//
//===----------------------------------------------------------------------===//
#include "GltfTextureExportHarness.h"
#include "GltfTexturePeers.h"
#include "GltfValidator.h"

#include "codecs/common/TextureConversions.h"
#include "codecs/gltf/GLTFSceneWriter.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

namespace {

using gltf::GLTFInstanceRecord;

std::shared_ptr<vrdx::Material> material(const std::wstring& name, double red) {
  vrdx::MaterialBuilder builder;
  builder.name(name);
  builder.diffuseColor({red, 0.5, 1.0});
  builder.opacity(0.75);
  return builder.createShared();
}

/// One triangle, or a line (two vertices) with \p line.
std::shared_ptr<vrdx::Mesh> triangle(const std::wstring& name, bool line = false) {
  vrdx::MeshBuilder builder;
  builder.setName(name);
  builder.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, -1});
  if (line)
    builder.addFace({0, 1}, {}, 0, {}, {});
  else
    builder.addFace({0, 1, 2}, {}, 0, {}, {});
  return builder.createShared();
}

std::shared_ptr<vrdx::Geometry> geometry(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  vrdx::GeometryBuilder builder;
  builder.addMeshes(meshes);
  return builder.createShared();
}

std::vector<double> translation(double x) {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 2, 3, 1};
}

std::vector<float> floatsOf(const gltfio::Document& document, int32_t accessorIndex) {
  const gltfio::Accessor& accessor = document.accessors.at(size_t(accessorIndex));
  const gltfio::BufferView& view = document.bufferViews.at(size_t(accessor.bufferView));
  std::vector<float> values(view.byteLength / 4);
  std::memcpy(values.data(), document.buffers.at(0).data.data() + view.byteOffset, view.byteLength);
  return values;
}

/// A material with an RGB8 colour map of w × h pixels.
std::shared_ptr<vrdx::Material> texturedMaterial(const std::wstring& name, uint32_t w, uint32_t h) {
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[size_t(w) * h * 3]);
  for (size_t i = 0; i < size_t(w) * h * 3; ++i)
    pixels[i] = static_cast<uint8_t>(i * 7);
  vrdx::MaterialBuilder builder;
  builder.name(name);
  builder.setTextureArrayItem(L"diffuseMap", 0, common::createRawTexture(pixels, w, h, vrdx::Texture::RGB8, L""), name);
  return builder.createShared();
}

class GltfSceneWriter : public objtest::ObjRuntimeTest {
protected:
  /// Assembles, and has the validator read the document as a GLB (kept in \p glbPath when given).
  gltfio::Document assemble(const std::vector<GLTFInstanceRecord>& instances, bool instanced, bool materials,
                            gltf::GLTFExportStats* statistics = nullptr, bool* hasScene = nullptr,
                            const std::filesystem::path* glbPath = nullptr) {
    gltf::SceneSettings settings;
    settings.instanced = instanced;
    settings.includeMaterials = materials;
    gltf::SceneMaps maps;
    gltf::GLTFExportStats local;
    gltf::GLTFExportStats& stats = statistics != nullptr ? *statistics : local;
    stats.includeMaterials = materials;
    stats.instanced = instanced;
    gltfio::Document document;
    gltftest::TextureExportHarness textures;
    const bool scene = gltf::assembleScene(instances, settings, textures.exporter, document, maps, stats);
    if (hasScene != nullptr)
      *hasScene = scene;
    if (scene && !gltftest::validatorScript().empty() && access(VRD_NODE_PROGRAM, X_OK) == 0) {
      vrdtest::TempFolder folder("vrd-gltf-scene-");
      const std::filesystem::path path = glbPath != nullptr ? *glbPath : folder.path() / "scene.glb";
      {
        std::ofstream out(path, std::ios::binary);
        gltfio::writeGlb(document, [&](const uint8_t* data, size_t size) {
          out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
          return true;
        });
      }
      EXPECT_THAT(gltftest::validateGltf(path), testing::HasSubstr("errors 0 "));
    }
    return document;
  }
};

// Test three occurrences of one prototype with materials: one mesh's data, three instance nodes with float32
// column-major matrices, and for the second and third copied meshes on the same accessors with their own material.
TEST_F(GltfSceneWriter, InstancedPrototypeWithMaterialsSharesAccessors) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  const auto shared = geometry({triangle(L"tri")});
  const std::vector<GLTFInstanceRecord> instances = {{shared, translation(0.1), {material(L"red", 1.0)}, 0, L"a"},
                                                     {shared, translation(10), {material(L"green", 0.0)}, 0, L"b"},
                                                     {shared, translation(20), {material(L"blue", 0.25)}, 0, L"c"}};
  const gltfio::Document d = assemble(instances, true, true);
  ASSERT_EQ(3u, d.scenes.at(0).nodes.size());
  EXPECT_EQ(3u, d.materials.size());
  ASSERT_EQ(3u, d.meshes.size());
  EXPECT_EQ(1u, d.accessors.size()); // POSITION only: no normals, no uvs
  for (size_t i = 0; i < 3; ++i) {
    const gltfio::Node& node = d.nodes.at(size_t(d.scenes[0].nodes[i]));
    EXPECT_EQ(0.1f + (i == 0 ? 0.0f : float(i) * 10 - 0.1f), node.matrix[12]);
    EXPECT_EQ(2.0f, node.matrix[13]);
    ASSERT_EQ(1u, node.children.size());
    const gltfio::Mesh& mesh = d.meshes.at(size_t(d.nodes.at(size_t(node.children[0])).mesh));
    EXPECT_EQ(0, mesh.primitives.at(0).attributes.at("POSITION"));
    EXPECT_EQ(int32_t(i), mesh.primitives.at(0).material);
  }
  EXPECT_EQ(float(std::pow(1.0, 2.2)), d.materials[0].pbrMetallicRoughness.baseColorFactor[0]);
  EXPECT_EQ(float(std::pow(0.5, 2.2)), d.materials[0].pbrMetallicRoughness.baseColorFactor[1]);
  EXPECT_EQ(0.75f, d.materials[0].pbrMetallicRoughness.baseColorFactor[3]);
  EXPECT_EQ("red", d.materials[0].name);
}

// Test the same without materials: each instance node gets a child node of its own showing the first mesh
// (nodes stay trees), and material 0 is the default material.
TEST_F(GltfSceneWriter, InstancedPrototypeWithoutMaterialsGetsOwnChildNodes) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  const auto shared = geometry({triangle(L"tri")});
  const std::vector<GLTFInstanceRecord> instances = {{shared, translation(0), {}, 0, L"a"},
                                                     {shared, translation(10), {}, 0, L"b"},
                                                     {shared, translation(20), {}, 0, L"c"}};
  const gltfio::Document d = assemble(instances, true, false);
  ASSERT_EQ(1u, d.meshes.size());
  ASSERT_EQ(1u, d.materials.size());
  std::set<int32_t> children;
  for (int32_t root : d.scenes.at(0).nodes) {
    ASSERT_EQ(1u, d.nodes.at(size_t(root)).children.size());
    children.insert(d.nodes[size_t(root)].children[0]);
    EXPECT_EQ(0, d.nodes.at(size_t(d.nodes[size_t(root)].children[0])).mesh);
  }
  EXPECT_EQ(3u, children.size());
  EXPECT_EQ(0, d.meshes[0].primitives.at(0).material);
}

// Test a prototype whose line mesh comes before its polygon mesh: repeated occurrences reuse the first
// occurrence's only child; an instance of lines only is dropped, and a file of only such has no scene.
TEST_F(GltfSceneWriter, LineMeshesAreSkippedAndLineOnlyInstancesDropped) {
  const auto mixed = geometry({triangle(L"line", true), triangle(L"poly")});
  const auto lines = geometry({triangle(L"line", true)});
  const std::vector<GLTFInstanceRecord> instances = {{mixed, translation(0), {}, 0, L"a"},
                                                     {lines, translation(5), {}, -1, L"l"},
                                                     {mixed, translation(10), {}, 0, L"b"}};
  const gltfio::Document d = assemble(instances, true, false);
  ASSERT_EQ(2u, d.scenes.at(0).nodes.size());
  ASSERT_EQ(1u, d.meshes.size());
  EXPECT_EQ("poly", d.meshes[0].name);
  const gltfio::Node& second = d.nodes.at(size_t(d.scenes[0].nodes[1]));
  ASSERT_EQ(1u, second.children.size());
  EXPECT_EQ(0, d.nodes.at(size_t(second.children[0])).mesh);
  bool hasScene = true;
  assemble({{lines, translation(0), {}, -1, L"l"}}, true, false, nullptr, &hasScene);
  EXPECT_FALSE(hasScene);
}

// Test the vertex blocks of a non-instanced quad split into triangles: positions with exact float32 bounds,
// normals on some faces only (the others get the unit geometric normal; (0, 2, 0) is normalised), texture
// coordinates flipped in v, from set 4 when set 0 is empty, and (0, 1) for a face without coordinates.
TEST_F(GltfSceneWriter, VertexBlocksNormalsAndTexCoords) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  vrdx::MeshBuilder builder;
  builder.setName(L"quad");
  builder.addVertexCoords(std::vector<double>{0.1, 0, 0, 1, 0, 0, 1, 0, -1, 0.1, 0, -1});
  builder.addNormalCoords(std::vector<double>{0, 2, 0});
  builder.addUVCoords(4, std::vector<double>{0.25, 0.75, 1, 0, 1, 1});
  builder.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {{}, {}, {}, {}, {0, 1, 2}});
  builder.addFace({0, 2, 3}, {}, 0, {}, {});
  const auto quad = geometry({builder.createShared()});
  const gltfio::Document d = assemble({{quad, translation(0), {}, -1, L"q"}}, false, false);
  ASSERT_EQ(1u, d.meshes.size());
  const gltfio::Primitive& p = d.meshes[0].primitives.at(0);
  ASSERT_EQ(3u, p.attributes.size());
  EXPECT_EQ(6u, d.accessors.at(size_t(p.attributes.at("POSITION"))).count);
  EXPECT_EQ((std::vector<double>{0.1f, 0, -1}), d.accessors[size_t(p.attributes.at("POSITION"))].min);
  EXPECT_EQ((std::vector<double>{1, 0, 0}), d.accessors[size_t(p.attributes.at("POSITION"))].max);
  const std::vector<float> normals = floatsOf(d, p.attributes.at("NORMAL"));
  ASSERT_EQ(18u, normals.size());
  for (size_t corner = 0; corner < 6; ++corner) {
    EXPECT_EQ(0.0f, normals[corner * 3]);
    EXPECT_EQ(1.0f, normals[corner * 3 + 1]) << corner;
    EXPECT_EQ(0.0f, normals[corner * 3 + 2]);
  }
  const std::vector<float> uvs = floatsOf(d, p.attributes.at("TEXCOORD_0"));
  EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1}), uvs);
  // Blocks in the order positions, normals, uvs, tiling buffer 0.
  EXPECT_EQ(0u, d.bufferViews.at(0).byteOffset);
  EXPECT_EQ(72u, d.bufferViews.at(1).byteOffset);
  EXPECT_EQ(144u, d.bufferViews.at(2).byteOffset);
  EXPECT_EQ(192u, d.buffers.at(0).byteLength);
}

// Test a GLB with two textured materials: both images at the start of buffer 0, each at a multiple of 4,
// with a view (no target) and the MIME type, the vertex blocks after them; a textured mesh without texture
// coordinates gets TEXCOORD_0 (0, 1) at every corner, which the validator asks for. tinygltf decodes both
// images at their sizes and libassimp finds each material's texture.
TEST_F(GltfSceneWriter, TexturedMaterialsPlaceImagesBeforeTheVertices) {
  VRD_REQUIRE_GLTF_VALIDATOR();
  vrdx::MeshBuilder bare;
  bare.setName(L"bare");
  bare.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, -1});
  bare.addFace({0, 1, 2}, {}, 0, {}, {});
  const std::vector<GLTFInstanceRecord> instances = {
      {geometry({triangle(L"a")}), translation(0), {texturedMaterial(L"eight", 8, 8)}, -1, L"a"},
      {geometry({bare.createShared()}), translation(1), {texturedMaterial(L"odd", 5, 3)}, -1, L"b"}};
  vrdtest::TempFolder folder("vrd-gltf-textured-");
  const std::filesystem::path glb = folder.path() / "textured.glb";
  const gltfio::Document d = assemble(instances, false, true, nullptr, nullptr, &glb);
  ASSERT_EQ(2u, d.images.size());
  uint64_t end = 0;
  for (const gltfio::Image& image : d.images) {
    const gltfio::BufferView& view = d.bufferViews.at(size_t(image.bufferView));
    EXPECT_EQ(0, view.buffer);
    EXPECT_EQ(end, view.byteOffset);
    EXPECT_EQ(0u, view.byteOffset % 4);
    EXPECT_EQ(0, view.target);
    EXPECT_EQ("image/jpeg", image.mimeType);
    EXPECT_TRUE(image.uri.empty());
    end = (view.byteOffset + view.byteLength + 3) / 4 * 4;
  }
  for (size_t v = 2; v < d.bufferViews.size(); ++v)
    EXPECT_GE(d.bufferViews[v].byteOffset, end);
  const gltfio::Primitive& bareTriangle = d.meshes.at(1).primitives.at(0);
  ASSERT_EQ(1u, bareTriangle.attributes.count("TEXCOORD_0"));
  EXPECT_EQ((std::vector<float>{0, 1, 0, 1, 0, 1}), floatsOf(d, bareTriangle.attributes.at("TEXCOORD_0")));
  ASSERT_TRUE(std::filesystem::exists(glb));

  gltftest::expectPeersReadTheImages(glb.string(), true, {{8, 8}, {5, 3}}, 2);
}

// Test that an untextured mesh without texture coordinates still gets no TEXCOORD_0.
TEST_F(GltfSceneWriter, UntexturedMeshWithoutUVsHasNoTexCoords) {
  const gltfio::Document d =
      assemble({{geometry({triangle(L"t")}), translation(0), {material(L"m", 1)}, -1, L"t"}}, false, true);
  EXPECT_EQ(0u, d.meshes.at(0).primitives.at(0).attributes.count("TEXCOORD_0"));
}

// Test the statistics of an instanced mesh used four times with one material: occurrences 4 and "Mat(4),".
TEST_F(GltfSceneWriter, StatisticsCountOccurrencesAndMaterials) {
  const auto shared = geometry({triangle(L"tri")});
  const auto mat = material(L"Mat", 0.5);
  std::vector<GLTFInstanceRecord> instances;
  for (int i = 0; i < 4; ++i)
    instances.push_back({shared, translation(i), {mat}, 0, L"s"});
  gltf::GLTFExportStats stats;
  stats.writeLog = true;
  assemble(instances, true, true, &stats);
  EXPECT_EQ(std::vector<int32_t>{4}, stats.occurrences);
  const objtest::Map map(stats.createMeshStatistics());
  ASSERT_TRUE(map);
  size_t n = 0;
  const wchar_t* const* materials = map->getStringArray(L"Material", &n);
  ASSERT_EQ(1u, n);
  EXPECT_STREQ(L"Mat(4),", materials[0]);
  EXPECT_EQ(1, map->getInt(L"Total Polygons"));
  EXPECT_EQ(1, map->getInt(L"Total Meshes"));
  const objtest::Map materialMap(stats.createMaterialStatistics());
  ASSERT_TRUE(materialMap);
  EXPECT_EQ(1, materialMap->getInt(L"Total Materials"));
  const wchar_t* const* slot = materialMap->getStringArray(L"occlusionTexture", &n);
  ASSERT_EQ(1u, n);
  EXPECT_STREQ(L"", slot[0]);
}

} // namespace
