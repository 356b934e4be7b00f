//===- tests/codecs/gltf/GltfMaterialsTest.cpp - Materials written ---------===//
//
// The glTF material of a built-in material: base colour and emissive with
// the 2.2 power, the factors of PBR and other shaders, and the alpha modes
// of an explicit mode, a low opacity and the shader's defaults. Textures
// are still refused.
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFMaterials.h"
#include "codecs/obj/ObjTestSupport.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using AlphaMode = gltfio::Material::AlphaMode;

class GltfMaterials : public objtest::ObjRuntimeTest {
protected:
  gltfio::Material write(const std::function<void(vrdx::MaterialBuilder&)>& build) {
    vrdx::MaterialBuilder builder;
    build(builder);
    const std::shared_ptr<vrdx::Material> material = builder.createShared();
    gltfio::Document document;
    gltf::GLTFExportStats stats;
    EXPECT_EQ(0, gltf::addMaterial(*material, document, stats));
    return document.materials.at(0);
  }
};

TEST_F(GltfMaterials, FactorsFollowTheShader) {
  const gltfio::Material grey = write([](vrdx::MaterialBuilder& b) {
    b.name(L"grey");
    b.diffuseColor({0.5, 0.5, 0.5});
    b.opacity(1);
    b.emissiveColor({0.5, 0, 1});
    b.metallic(0.5);
    b.roughness(0.8);
  });
  EXPECT_EQ("grey", grey.name);
  for (size_t c = 0; c < 3; ++c)
    EXPECT_NEAR(0.2176, grey.pbrMetallicRoughness.baseColorFactor[c], 5e-5);
  EXPECT_EQ(1.0f, grey.pbrMetallicRoughness.baseColorFactor[3]);
  // Not the PBR shader: no emissive factor, metallic 0, roughness 1.
  const std::array<float, 3> black = {0, 0, 0};
  EXPECT_EQ(black, grey.emissiveFactor);
  EXPECT_EQ(0.0f, grey.pbrMetallicRoughness.metallicFactor);
  EXPECT_EQ(1.0f, grey.pbrMetallicRoughness.roughnessFactor);

  const gltfio::Material pbr = write([](vrdx::MaterialBuilder& b) {
    b.shader(L"PlenwickPBRShader");
    b.emissiveColor({0.5, 0, 1});
    b.metallic(0.5);
    b.roughness(0.8);
    b.doubleSided(true);
  });
  EXPECT_NEAR(0.2176, pbr.emissiveFactor[0], 5e-5);
  EXPECT_EQ(0.0f, pbr.emissiveFactor[1]);
  EXPECT_EQ(1.0f, pbr.emissiveFactor[2]);
  EXPECT_EQ(0.5f, pbr.pbrMetallicRoughness.metallicFactor);
  EXPECT_EQ(0.8f, pbr.pbrMetallicRoughness.roughnessFactor);
  EXPECT_TRUE(pbr.doubleSided);
}

TEST_F(GltfMaterials, AlphaModes) {
  struct Case {
    const char* what;
    std::function<void(vrdx::MaterialBuilder&)> build;
    AlphaMode mode;
    float cutoff;
  };
  const Case cases[] = {
      {"explicit mask",
       [](vrdx::MaterialBuilder& b) {
         b.opacitymap_mode(L"mask");
         b.opacitymap_cutoff(0.3);
       },
       AlphaMode::MASK, 0.3f},
      {"opacity 0.5", [](vrdx::MaterialBuilder& b) { b.opacity(0.5); }, AlphaMode::BLEND, 0.5f},
      {"explicit opaque with low opacity",
       [](vrdx::MaterialBuilder& b) {
         b.opacity(0.5);
         b.opacitymap_mode(L"opaque");
       },
       AlphaMode::OPAQUE, 0.5f},
      {"defaults", [](vrdx::MaterialBuilder&) {}, AlphaMode::OPAQUE, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const gltfio::Material m = write(c.build);
    EXPECT_EQ(int(c.mode), int(m.alphaMode));
    EXPECT_FLOAT_EQ(c.cutoff, m.alphaCutoff);
  }
}

} // namespace
