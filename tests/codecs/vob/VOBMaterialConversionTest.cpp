//===- tests/codecs/vob/VOBMaterialConversionTest.cpp - Materials as VOB ---===//
//
// Built materials handed straight to the material conversion, written by the
// export layer and read back by read_vob_export.py.
//
//===----------------------------------------------------------------------===//
#include "codecs/vob/VOBMaterialConversion.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "codecs/common/TestTextures.h"
#include "codecs/vob/vxp/Operations.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using MaterialPtr = std::shared_ptr<vrdx::Material>;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

std::string bits(double value) {
  const float single = static_cast<float>(value);
  uint32_t raw;
  std::memcpy(&raw, &single, sizeof raw);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", raw);
  return text;
}

TexturePtr texture(const std::wstring& name) {
  return vrdtest::makeUniformTexture(L"file:/tex/" + name, 1, 1, vrdx::Texture::RGB8, {1, 2, 3});
}

MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
  vrdx::MaterialBuilder b;
  fill(b);
  return b.createSharedAndReset();
}

class VOBMaterialConversion : public vrdtest::InitializedRuntimeTest {
protected:
  void SetUp() override {
    VRD_REQUIRE_PYTHON();
    InitializedRuntimeTest::SetUp();
  }
  void TearDown() override {
    vxp::VXPFreeAll();
    InitializedRuntimeTest::TearDown();
  }

  /// \p m converted, written alone and read back; each layer refers to its
  /// texture's file name and position, "brick.jpg@0".
  nlohmann::json convertAndRead(const MaterialPtr& m, bool withLayers = true) {
    const vxp::Handle object = vxp::VXPObjectCreateUTF16(L"o");
    const vxp::Handle handle = vob::convertMaterial(m, withLayers, [](const TexturePtr& t, size_t position) {
      return t->getURI()->getBaseName() + t->getURI()->getExtension() + L"@" + std::to_wstring(position);
    });
    EXPECT_EQ(0, vxp::VXPObjectAddMaterial(object, handle));
    const std::filesystem::path path = mFolder.path() / "m.vob";
    EXPECT_TRUE(vxp::VXPWrite(path.c_str(), object));
    const nlohmann::json file =
        nlohmann::json::parse(vrdtest::runProgram(VRD_PYTHON3, {VRD_VOB_READER_SCRIPT, path.string()}));
    vxp::VXPFreeAll();
    return file["materials"].at(0);
  }

  vrdtest::TempFolder mFolder{"vrd-vob-material-"};
};

// Test the material values: colours, shine and opacity as the floats of the
// material's doubles, IOR 1, and the specular strength switched at 1e-6.
TEST_F(VOBMaterialConversion, ValuesAreTheMaterialsAsFloats) {
  struct Case {
    const char* name;
    std::vector<double> specular;
    double strength;
  };
  const Case cases[] = {
      {"dark", {0, 0, 0}, 0},
      {"blue", {0, 0, 0.5}, 100},
      {"below threshold", {0, 0, 9e-7}, 0},
      {"fractions", {0.1, 0.2, 0.3}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json m = convertAndRead(material([&](vrdx::MaterialBuilder& b) {
      b.name(L"wall \u00e9");
      b.diffuseColor({0.1, 0.7, 1.0 / 3});
      b.specularColor(c.specular);
      b.shininess(12.3);
      b.opacity(0.35);
    }));
    EXPECT_EQ("wall \u00e9", m["name"]);
    EXPECT_EQ(nlohmann::json({bits(0.1), bits(0.7), bits(1.0 / 3)}), m["diffuse"]);
    EXPECT_EQ(nlohmann::json({bits(c.specular[0]), bits(c.specular[1]), bits(c.specular[2])}), m["specular"]);
    EXPECT_EQ(bits(12.3), m["shine"]);
    EXPECT_EQ(bits(c.strength), m["strength"]);
    EXPECT_EQ(bits(0.35), m["opacity"]);
    EXPECT_EQ(bits(1.0), m["ior"]);
    EXPECT_TRUE(m["layers"].empty());
  }
}

// Test that a material of defaults alone is complete: the built-in shader's
// values, IOR 1, no layers.
TEST_F(VOBMaterialConversion, DefaultMaterialIsComplete) {
  const MaterialPtr defaults = material([](vrdx::MaterialBuilder&) {});
  const nlohmann::json m = convertAndRead(defaults);
  EXPECT_EQ(nlohmann::json({bits(defaults->diffuseColor()[0]), bits(defaults->diffuseColor()[1]),
                            bits(defaults->diffuseColor()[2])}),
            m["diffuse"]);
  EXPECT_EQ(bits(defaults->opacity()), m["opacity"]);
  EXPECT_EQ(bits(1.0), m["ior"]);
  EXPECT_TRUE(m["layers"].empty());
}

/// The four transform values of one map, distinct per map: tu, tv, su, sv.
struct Transform {
  double tu, tv, su, sv;
};

// Test the layers of every texture kind: the type of its kind, and the
// offsets and tilings of its own map; the second diffuse entry takes the
// dirt map's. Each layer has strength 1 and the reference the caller made,
// in visiting order. (The built-in shader holds two diffuse entries, so a
// third cannot be built.)
TEST_F(VOBMaterialConversion, LayersPerKindAndEntry) {
  struct Case {
    const char* name;
    std::function<void(vrdx::MaterialBuilder&, const std::vector<TexturePtr>&)> set;
    size_t entries;
    std::vector<int> types;
    std::vector<Transform> transforms;
  };
  const Transform bump{0.125, 0.25, 2, 3}, colour{0.5, 0.75, 4, 5}, dirt{1.5, 1.75, 6, 7};
  const Transform normal{2.5, 2.75, 8, 9}, opacity{3.5, 3.75, 10, 11}, specular{4.5, 4.75, 12, 13};
  const Transform emissive{5.5, 5.75, 14, 15}, occlusion{6.5, 6.75, 16, 17}, roughness{7.5, 7.75, 18, 19};
  const Transform metallic{8.5, 8.75, 20, 21};
  auto keys = [](const std::vector<TexturePtr>& t) {
    std::vector<std::wstring> k;
    for (const TexturePtr& texture : t)
      k.push_back(texture->getURI()->wstring());
    return k;
  };
#define VOB_ONE_MAP(setter) [&](vrdx::MaterialBuilder& b, const std::vector<TexturePtr>& t) { b.setter(t, keys(t)); }
  const Case cases[] = {
      {"bump", VOB_ONE_MAP(bumpMap), 1, {5}, {bump}},
      {"diffuse and dirt", VOB_ONE_MAP(diffuseMap), 2, {2, 2}, {colour, dirt}},
      {"opacity", VOB_ONE_MAP(opacityMap), 1, {4}, {opacity}},
      {"normal", VOB_ONE_MAP(normalMap), 1, {0}, {normal}},
      {"specular", VOB_ONE_MAP(specularMap), 1, {0}, {specular}},
      {"emissive", VOB_ONE_MAP(emissiveMap), 1, {0}, {emissive}},
      {"occlusion", VOB_ONE_MAP(occlusionMap), 1, {0}, {occlusion}},
      {"roughness", VOB_ONE_MAP(roughnessMap), 1, {0}, {roughness}},
      {"metallic", VOB_ONE_MAP(metallicMap), 1, {0}, {metallic}},
  };
#undef VOB_ONE_MAP
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TexturePtr> textures;
    for (size_t i = 0; i < c.entries; ++i)
      textures.push_back(texture(L"t" + std::to_wstring(i) + L".png"));
    const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) {
    // Every map's transform set, so a layer reading the wrong map shows.
#define VOB_TRANSFORM(map, values)                                                                                     \
  b.map##_tu(values.tu);                                                                                               \
  b.map##_tv(values.tv);                                                                                               \
  b.map##_su(values.su);                                                                                               \
  b.map##_sv(values.sv);
      VOB_TRANSFORM(bumpmap, bump)
      VOB_TRANSFORM(colormap, colour)
      VOB_TRANSFORM(dirtmap, dirt)
      VOB_TRANSFORM(normalmap, normal)
      VOB_TRANSFORM(opacitymap, opacity)
      VOB_TRANSFORM(specularmap, specular)
      VOB_TRANSFORM(emissivemap, emissive)
      VOB_TRANSFORM(occlusionmap, occlusion)
      VOB_TRANSFORM(roughnessmap, roughness)
      VOB_TRANSFORM(metallicmap, metallic)
#undef VOB_TRANSFORM
      c.set(b, textures);
    });
    const nlohmann::json layers = convertAndRead(m)["layers"];
    ASSERT_EQ(c.entries, layers.size());
    for (size_t i = 0; i < c.entries; ++i) {
      SCOPED_TRACE(i);
      const Transform& t = c.transforms[i];
      EXPECT_EQ(c.types[i], layers[i]["type"]);
      EXPECT_EQ("t" + std::to_string(i) + ".png@" + std::to_string(i), layers[i]["reference"]);
      EXPECT_EQ(bits(1.0), layers[i]["strength"]);
      EXPECT_EQ(nlohmann::json({bits(t.tu), bits(t.tv)}), layers[i]["offset"]);
      EXPECT_EQ(nlohmann::json({bits(t.su), bits(t.sv)}), layers[i]["tiling"]);
    }
    // Without texture coordinates the same material keeps its values only.
    EXPECT_TRUE(convertAndRead(m, false)["layers"].empty());
  }
}

} // namespace
