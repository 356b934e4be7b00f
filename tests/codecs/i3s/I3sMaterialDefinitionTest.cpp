//===- tests/codecs/i3s/I3sMaterialDefinitionTest.cpp - Node material records
//
// Construction from feature groups, clones for inner nodes, and the exact
// JSON of the layer material definitions, texture sets and the legacy
// material of the shared resource.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/JsonWriter.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "IdentityFrame.h"

#include "../common/AtlasTestMaterials.h"
#include "../common/InitializedRuntimeTest.h"
#include "../common/TestTextures.h"

#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using vrdtest::makeMaterial;

// Materials need the runtime's built-in shader.
class I3sMaterialDefinition : public vrdtest::InitializedRuntimeTest {};

// Builds a single triangle without normals or texture coordinates. Each call returns a separate
// mesh, so the number of meshes a definition gathers equals the number of parts handed to it.
std::shared_ptr<vrdx::Mesh> someMesh() {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords(std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0, 1});
  builder.addFace({0, 1, 2}, {}, 0, {}, {});
  return builder.createSharedAndReset();
}

// Two features; the first with two mesh parts.
std::vector<i3s::FeatureGroup> groupsOf(const std::vector<MaterialPtr>& materials) {
  // Both groups exist whatever the number of materials. With a single material the second feature
  // has no parts, so the constructor is also run on an empty group.
  std::vector<i3s::FeatureGroup> groups(2);
  groups[0].featureId = 1;
  groups[1].featureId = 2;
  for (size_t i = 0; i < materials.size(); ++i) {
    // The first material goes to feature 1 and all later ones to feature 2: {plain, half, rgbMap}
    // gives feature 1 one part and feature 2 two parts.
    i3s::FeatureGroup& group = groups[i == 0 ? 0 : 1];
    i3s::MeshPart part;
    // Keys run on across both features, so no two parts share one.
    part.groupKey = i;
    part.pairs.emplace_back(someMesh(), materials[i]);
    group.parts.push_back(part);
  }
  return groups;
}

// Runs `fill` on a fresh writer and returns the text. Pass `object` as true for code that writes a
// key with its value, which needs an enclosing object; code that writes a complete value leaves it
// false. An exception from `fill` passes through to the caller and the partial text is dropped.
std::string json(const std::function<void(i3s::JsonWriter&)>& fill, bool object = false) {
  i3s::JsonWriter writer;
  if (object)
    writer.startObject();
  fill(writer);
  if (object)
    writer.endObject();
  return writer.takeText();
}

// Test construction: first material, materials and meshes in group and part order; the opacity-map
// kind 2 only for a valid RGB8 or RGBA8 opacity map; transparent below opacity 1 (NaN not);
// alphaBlend from either; resource id 0 and no definition id yet.
TEST_F(I3sMaterialDefinition, Construction) {
  // The pixel value has four bytes for RGBA8 and three for the other formats.
  const auto texture = [](vrdx::Texture::PixelFormat format) {
    return vrdtest::makeUniformTexture(L"memory://1/o.png", 4, 4, format,
                                       std::vector<uint8_t>(format == vrdx::Texture::RGBA8 ? 4 : 3, 9));
  };
  const MaterialPtr plain = makeMaterial([](auto&) {});
  const MaterialPtr half = makeMaterial([](auto& b) { b.opacity(0.5); });
  // Every ordered comparison with NaN is false, so a test of the form "opacity < 1" leaves this
  // material opaque. Rewriting such a test as "not >= 1" would flip the result expected below.
  const MaterialPtr nan = makeMaterial([](auto& b) { b.opacity(std::numeric_limits<double>::quiet_NaN()); });
  const MaterialPtr rgbMap =
      makeMaterial([&](auto& b) { vrdtest::setMap(b, L"opacityMap", texture(vrdx::Texture::RGB8)); });
  const MaterialPtr rgbaMap =
      makeMaterial([&](auto& b) { vrdtest::setMap(b, L"opacityMap", texture(vrdx::Texture::RGBA8)); });
  const MaterialPtr greyMap =
      makeMaterial([&](auto& b) { vrdtest::setMap(b, L"opacityMap", texture(vrdx::Texture::GREY8)); });

  // The opaque material comes first, so the three flags can be told apart: the later opacity of
  // 0.5 does not make the definition transparent, while the opacity map of the third material
  // still sets kind 2 and with it alphaBlend.
  const i3s::MaterialDefinition mixed(groupsOf({plain, half, rgbMap}), true);
  EXPECT_EQ(plain, mixed.firstMaterial);
  EXPECT_EQ((std::vector<MaterialPtr>{plain, half, rgbMap}), mixed.materials);
  EXPECT_EQ(3u, mixed.meshes.size());
  EXPECT_EQ(2, mixed.opacityMapKind);
  EXPECT_FALSE(mixed.transparent);
  EXPECT_TRUE(mixed.alphaBlend);
  EXPECT_TRUE(mixed.cullBackFaces);
  // -1 stands for "no definition assigned"; 0 cannot serve, being a valid index.
  EXPECT_EQ(-1, mixed.definitionId);
  EXPECT_EQ(0u, mixed.resourceId);
  EXPECT_EQ(nullptr, mixed.texture);

  struct Case {
    std::vector<MaterialPtr> materials;
    int kind;
    bool transparent, alphaBlend;
  };
  // Columns are kind, transparent, alphaBlend. {half} blends through its opacity alone with kind
  // 1, {plain, rgbaMap} through its map alone; the GREY8 map does not count as an opacity map and
  // leaves everything at the opaque values.
  const std::vector<Case> cases = {
      {{plain}, 1, false, false},         {{half}, 1, true, true},      {{nan, plain}, 1, false, false},
      {{plain, rgbaMap}, 2, false, true}, {{greyMap}, 1, false, false},
  };
  for (const Case& c : cases) {
    const i3s::MaterialDefinition d(groupsOf(c.materials), false);
    EXPECT_EQ(c.kind, d.opacityMapKind);
    EXPECT_EQ(c.transparent, d.transparent);
    EXPECT_EQ(c.alphaBlend, d.alphaBlend);
  }

  i3s::MaterialDefinition source(groupsOf({half}), true);
  // A value other than the initial -1, so that the check on the clone proves the id was copied.
  source.definitionId = 3;
  vrdtest::IdentityFrame frame;
  // Locals are destroyed in reverse order, so the node goes before the layer whose store it was
  // given.
  i3s::Layer layer("a", 0, 2, frame);
  i3s::TreeNode node(layer.getStore());
  const auto clone = source.cloneForNode(node, 9);
  EXPECT_EQ(half, clone->firstMaterial);
  EXPECT_EQ(3, clone->definitionId);
  EXPECT_TRUE(clone->transparent);
  EXPECT_TRUE(clone->alphaBlend);
  EXPECT_TRUE(clone->cullBackFaces);
  // The clone takes over the flags, the first material and the definition id, but not the lists of
  // materials and meshes; node and resource id come from the arguments.
  EXPECT_TRUE(clone->materials.empty());
  EXPECT_TRUE(clone->meshes.empty());
  EXPECT_EQ(&node, clone->node);
  EXPECT_EQ(9u, clone->resourceId);
}

// Test the layer document entries: a definition without textures, one with every texture, the five
// texture sets, and the MIME types.
TEST_F(I3sMaterialDefinition, LayerEntries) {
  i3s::LayerMaterialKey plain;
  plain.metallic = 0.25;
  plain.roughness = 0.75;
  plain.emissiveFactor = {0.1, 0.2, 0.3};
  EXPECT_EQ(
      R"({"alphaMode":"opaque","doubleSided":false,"cullFace":"none","emissiveFactor":[0.1,0.2,0.3],)"
      R"("pbrMetallicRoughness":{"baseColorFactor":[1.0,1.0,1.0,1.0],"metallicFactor":0.25,"roughnessFactor":0.75}})",
      json([&](i3s::JsonWriter& j) { i3s::MaterialDefinition::writeLayerMaterialDefinition(j, plain); }));

  // The copy keeps metallic 0.25 and roughness 0.75, yet the text below has 1.0 for both: with a
  // metallic-roughness texture the key's own factors are not written.
  i3s::LayerMaterialKey full = plain;
  full.alphaBlend = full.cullBackFaces = full.hasNormalTexture = full.hasOcclusionTexture = true;
  full.hasMetallicRoughnessTexture = full.hasEmissiveTexture = true;
  full.baseColorKind = 2;
  full.emissiveFactor = {1.0, 1.0, 1.0};
  // Each textureSetDefinitionId is a position in the array of texture sets checked further down.
  // Occlusion and metallic-roughness share set 2.
  EXPECT_EQ(R"({"alphaMode":"blend","doubleSided":false,"cullFace":"back",)"
            R"("normalTexture":{"textureSetDefinitionId":4,"texCoord":0},)"
            R"("occlusionTexture":{"textureSetDefinitionId":2,"texCoord":0},)"
            R"("emissiveTexture":{"textureSetDefinitionId":3,"texCoord":0},"emissiveFactor":[1.0,1.0,1.0],)"
            R"("pbrMetallicRoughness":{"baseColorFactor":[1.0,1.0,1.0,1.0],)"
            R"("baseColorTexture":{"textureSetDefinitionId":1,"texCoord":0},"metallicFactor":1.0,)"
            R"("roughnessFactor":1.0,"metallicRoughnessTexture":{"textureSetDefinitionId":2,"texCoord":0}}})",
            json([&](i3s::JsonWriter& j) { i3s::MaterialDefinition::writeLayerMaterialDefinition(j, full); }));
  // Kind 1 refers to set 0, the jpg one, where kind 2 referred to set 1, the png one.
  full.baseColorKind = 1;
  EXPECT_NE(std::string::npos, json([&](i3s::JsonWriter& j) {
                                 i3s::MaterialDefinition::writeLayerMaterialDefinition(j, full);
                               }).find(R"("baseColorTexture":{"textureSetDefinitionId":0,)"));

  EXPECT_EQ(R"([{"formats":[{"name":"0","format":"jpg"},{"name":"0_0_1","format":"dds"}],"atlas":true},)"
            R"({"formats":[{"name":"0","format":"png"},{"name":"0_0_1","format":"dds"}],"atlas":true},)"
            R"({"formats":[{"name":"0_0_3","format":"png"},{"name":"0_0_4","format":"dds"}],"atlas":true},)"
            R"({"formats":[{"name":"0_0_6","format":"png"},{"name":"0_0_7","format":"dds"}],"atlas":true},)"
            R"({"formats":[{"name":"0_0_9","format":"png"},{"name":"0_0_10","format":"dds"}],"atlas":true}])",
            json([](i3s::JsonWriter& j) {
              j.startArray();
              // The order fixes the ids that materials refer to. The number names the first format
              // and its successor the dds one: 9 gives "0_0_9" and "0_0_10", while 0 gives the
              // short name "0" and "0_0_1".
              for (const auto& [format, set] : std::vector<std::pair<std::string, uint32_t>>{
                       {"jpg", 0}, {"png", 0}, {"png", 3}, {"png", 6}, {"png", 9}})
                i3s::MaterialDefinition::writeTextureSetDefinition(j, format, set);
              j.endArray();
            }));

  EXPECT_STREQ("image/jpeg", i3s::MaterialDefinition::mimeTypeOf(1));
  EXPECT_STREQ("image/png", i3s::MaterialDefinition::mimeTypeOf(2));
  EXPECT_STREQ("image/vnd-ms.dds", i3s::MaterialDefinition::mimeTypeOf(4));
  // 3 is 1 | 2, so a combination of two accepted values is refused as well as 0 and the unassigned
  // 5.
  for (const uint32_t bad : {0u, 3u, 5u}) {
    try {
      (void)i3s::MaterialDefinition::mimeTypeOf(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ("unsupported format", e.what());
    }
  }
}

// Test the legacy material member: named after the node id, the first material's values, vertex
// colour alpha from transparency, the cull face from the flag.
TEST_F(I3sMaterialDefinition, LegacyMaterial) {
  const MaterialPtr first = makeMaterial([](auto& b) {
    b.opacity(0.5);
    b.reflectivity(0.25);
    b.shininess(8);
    b.ambientColor({0.1, 0.2, 0.3});
    b.specularColor({0.5, 0.5, 0.25});
  });
  // The flag passed as true is what appears as "cullFace":"back" in the text.
  i3s::MaterialDefinition d(groupsOf({first}), true);
  vrdtest::IdentityFrame frame;
  i3s::Layer layer("a", 0, 2, frame);
  i3s::TreeNode node(layer.getStore());
  node.id = 5;
  // Must run before the node is set: the material's name is built from the node id, so writing
  // without a node throws.
  EXPECT_THROW(json([&](i3s::JsonWriter& j) { d.writeLegacyMaterial(j); }, true), std::logic_error);
  d.node = &node;
  // Node id 5 appears in both the key and the name. Opacity 0.5 shows only as
  // "useVertexColorAlpha":true; "transparency" stays 0.0.
  EXPECT_EQ(R"({"DefaultMaterial5":{"name":"DefaultMaterial5","type":"standard","params":{"vertexRegions":true,)"
            R"("vertexColors":true,"useVertexColorAlpha":true,"transparency":0.0,"reflectivity":0.25,"shininess":8.0,)"
            R"("ambient":[0.1,0.2,0.3],"diffuse":[1.0,1.0,1.0],"specular":[0.5,0.5,0.25],"renderMode":"solid",)"
            R"("castShadows":true,"receiveShadows":true,"cullFace":"back"}}})",
            json([&](i3s::JsonWriter& j) { d.writeLegacyMaterial(j); }, true));
}

} // namespace
