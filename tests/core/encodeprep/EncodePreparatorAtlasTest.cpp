//===- tests/core/encodeprep/EncodePreparatorAtlasTest.cpp - Atlases ----===//
//
// The atlas step of the merge path over the real runtime (built-in shader,
// extension manager, no codecs plug-in).
//
//===----------------------------------------------------------------------===//
#include "core/encodeprep/EncodePreparatorImpl.h"

#include "PreparatorScene.h"

#include "util/LegacyTextures.h"
#include "util/SimpleTexture.h"
#include "vrd/Init.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace enctest;

/// The runtime started once for the executable: atlases need the extension
/// manager (no raw encoder is registered in it).
class StartedRuntime : public ::testing::Environment {
public:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(nullptr, 0, vrd::LOG_FATAL, &status);
    ASSERT_EQ(status, vrd::STATUS_OK);
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

private:
  const vrd::Object* mHandle = nullptr;
};

const auto* const gStartedRuntime = ::testing::AddGlobalTestEnvironment(new StartedRuntime);

std::shared_ptr<const util::Texture> texture(const std::wstring& name, uint32_t side) {
  auto* pixels = new uint8_t[side * side * 3];
  for (uint32_t i = 0; i < side * side * 3; ++i)
    pixels[i] = static_cast<uint8_t>(i * 7);
  return std::make_shared<util::SimpleTexture>(name, side, side, 3, pixels);
}

/// A quad whose uv set 0 spans its whole texture.
util::Mesh mappedQuad(const util::Material& material) {
  util::MeshFace face(util::IndexList{0, 1, 2, 3});
  const uint32_t uvs[] = {0, 1, 2, 3};
  face.mIndexLayers.setLayer(0, uvs, 4);
  util::Mesh mesh("quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, std::vector<util::MeshFace>{face}, material);
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.updateFaceNormals();
  return mesh;
}

util::Material texturedMaterial(const std::shared_ptr<const util::Texture>& colour,
                                const std::shared_ptr<const util::Texture>& bump) {
  util::Material material = namedMaterial(L"painted");
  const util::Shader& shader = util::Shader::getDefaultShader();
  material.setTextureArrayItem(shader.getKeyIndex(L"diffuseMap"), 0, colour, colour->getName());
  material.setTextureArrayItem(shader.getKeyIndex(L"bumpMap"), 0, bump, bump->getName());
  return material;
}

// Test that with atlases only the shapes without a cached geometry pass the
// atlas step: the merged material's colour map becomes the atlas and it
// loses its other textures, while the instanced material keeps both.
TEST(EncodePreparatorAtlas, OnlyMergedShapesPassTheAtlasStep) {
  const auto colour = texture(L"memory://colour.raw", 64);
  const auto other = texture(L"memory://other.raw", 32);
  const auto bump = texture(L"memory://bump.raw", 64);
  const GeometryAssetProxyRef proxy =
      proxyOf({mappedQuad(texturedMaterial(colour, bump)), mappedQuad(texturedMaterial(other, bump))});
  Scene scene;
  const auto cache = makeCache();
  const GeometryAssetProxyRef cached = proxyOf({mappedQuad(texturedMaterial(colour, bump))});
  markCached(*cache, *scene.registerGeometry(cached, L"file:/painted.obj"));
  Preparator p;
  p.preparator->add(cache.get(), scene.view(scene.addShape(proxy)), nullptr, nullptr);
  p.preparator->add(cache.get(), scene.view(scene.addShape(cached, {5, 0, 0})), nullptr, nullptr);
  const std::vector<Finalized> results = p.fetch(Flags().instancing(true).createTextureAtlases(true));
  ASSERT_EQ(results.size(), 2u);
  const Finalized& instanced = results[0];
  const Finalized& merged = results[1];
  ASSERT_EQ(instanced.getPrototypeIndex(), 0);
  EXPECT_EQ(instanced.getMaterials().at(0)->colormap(), L"memory://colour.raw");
  EXPECT_EQ(instanced.getMaterials().at(0)->bumpmap(), L"memory://bump.raw");
  ASSERT_EQ(merged.getPrototypeIndex(), -1);
  // Both parts now take their colours from one atlas: one material, one mesh.
  ASSERT_EQ(merged.getMaterials().size(), 1u);
  EXPECT_EQ(merged.getMaterials()[0]->colormap(), L"<generated texture atlas>");
  EXPECT_EQ(merged.getMaterials()[0]->bumpmap(), L"");
}

// Test that a fetch whose atlas step fails (textures to scale down and no
// raw encoder installed) leaves the added shapes in place, and that
// the next fetch without atlases returns them.
TEST(EncodePreparatorAtlas, FailingFetchKeepsTheAddedShapes) {
  const auto colour = texture(L"wide", 197);
  const auto other = texture(L"tall", 197);
  Scene scene;
  Preparator p;
  p.preparator->add(nullptr,
                    scene.view(scene.addShape(proxyOf(
                        {mappedQuad(texturedMaterial(colour, colour)), mappedQuad(texturedMaterial(other, other))}))),
                    nullptr, nullptr);
  std::vector<Finalized> results;
  try {
    p.preparator->fetchFinalizedInstances(
        results, Flags().createTextureAtlases(true).atlasAddWrapBorder(false).maxTexSize(16), nullptr);
    ADD_FAILURE() << "the atlas step should fail";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(e.getStatus(), 20);
  }
  EXPECT_EQ(p.impl().getInstances().size(), 1u);
  p.preparator->fetchFinalizedInstances(results, Flags(), nullptr);
  // One merged result per material.
  EXPECT_EQ(results.size(), 2u);
  EXPECT_TRUE(p.impl().getInstances().empty());
}

} // namespace
