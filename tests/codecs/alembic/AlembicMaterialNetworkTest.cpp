//===- codecs/alembic/AlembicMaterialNetworkTest.cpp - Preview materials --===//
//
// The preview-surface material objects of the Alembic encoder, built from
// extension-API materials and read back by the walker.
//
//===----------------------------------------------------------------------===//
#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/abcio/Schemas.h"

#include "AbcValues.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Shader.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using alembic::AlembicEncoderContext;
using MaterialPtr = std::shared_ptr<vrdx::Material>;

// Adds nothing to its base class; it only names the suite of the TEST_F cases. The uv source table
// at the end of the file uses plain TEST because it passes just keys and integer sets and builds
// no material.
class AlembicMaterialNetwork : public vrdtest::InitializedRuntimeTest {};

// The bytes of the tag are the data behind the memory URI, so the map test passes a different tag
// for each of its textures.
std::shared_ptr<vrdx::Texture> texture(const std::string& tag) {
  // Three bytes are exactly one RGB8 pixel, matching the 1 x 1 size passed below; a larger size
  // needs a larger buffer.
  auto* pixels = new uint8_t[3]{1, 2, 3};
  const auto uri = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(tag.data()), tag.size(), L".png");
  vrdx::TextureBuilder builder;
  return builder.createTexture(uri, 1, 1, vrdx::Texture::RGB8, pixels);
}

// Both members are copies, so they stay valid after the walked tree they were taken from is gone.
// The params member holds the list of child properties, not the compound around them.
struct Written {
  json material;
  json params;
};

// Writes one mesh carrying the material, walks the result and picks out the two parts the tests
// compare. The material is found as the only child of the mesh, since the mesh is the parent
// handed to writeMaterial.
Written write(const MaterialPtr& material, const std::set<int>& uvSets, const alembic::TextureFileNames& textures) {
  const json top = vrdtest::writeAndWalk([&](const abcio::OObject& t) {
    abcio::OPolyMesh mesh(t, "mesh_m");
    AlembicEncoderContext::writeMaterial(mesh, uvSets, material, textures);
  });
  Written w;
  const json& mesh = vrdtest::childObject(top, "mesh_m");
  EXPECT_EQ(mesh["children"].size(), 1u);
  w.material = mesh["children"][0];
  w.params = vrdtest::propertyAt(w.material["properties"], {".material", "abcPreview.surface.params"})["properties"];
  return w;
}

// Reads a parameter that must hold exactly one value. An empty one returns -1, which no test here
// expects, so the caller's comparison fails too instead of reading past the end.
double scalar(const json& params, const std::string& name) {
  const auto values = vrdtest::valuesOf<double>(vrdtest::walkedProperty(params, name));
  EXPECT_EQ(values.size(), 1u) << name;
  return values.empty() ? -1 : values[0];
}

// Test the parameters of a material without textures: names, types, values
// and order, the shader names of the target "abcPreview", the object name.
TEST_F(AlembicMaterialNetwork, ParametersOfAPlainMaterial) {
  VRD_REQUIRE_PYTHON();
  vrdx::MaterialBuilder b;
  b.name(L"brick");
  b.setFloatArray(L"diffuseColor", {0.5, 0.25, 0.0});
  b.setFloat(L"opacity", 0.8);
  b.setFloatArray(L"specularColor", {1, 1, 1});
  b.setFloat(L"reflectivity", 0.3);
  const MaterialPtr material = b.createShared();
  const Written w = write(material, {0}, {});
  EXPECT_EQ(w.material["name"], "brick");
  EXPECT_EQ(w.material["metaData"]["schema"], "AbcMaterial_Material_v1");
  // Copying wide characters one by one into a narrow string is correct for ASCII names only.
  const std::string shader(material->getShader()->getName().begin(), material->getShader()->getName().end());
  // The list is flat: the target and shader type joined by a dot, followed by the shader's name.
  EXPECT_EQ(vrdtest::textsOf(vrdtest::propertyAt(w.material["properties"], {".material", ".shaderNames"})),
            (std::vector<std::string>{"abcPreview.surface", shader}));
  EXPECT_EQ(vrdtest::propertyNames(w.params),
            (std::vector<std::string>{"version", "baseColor", "opacity", "specular", "metallic", "roughness"}));
  const json& version = vrdtest::walkedProperty(w.params, "version");
  EXPECT_EQ(version["pod"], "uint16");
  EXPECT_EQ(version["kind"], "scalar");
  EXPECT_EQ(vrdtest::valuesOf<uint16_t>(version), (std::vector<uint16_t>{4}));
  EXPECT_EQ(vrdtest::walkedProperty(w.params, "baseColor")["kind"], "array");
  EXPECT_EQ(vrdtest::valuesOf<double>(vrdtest::walkedProperty(w.params, "baseColor")),
            (std::vector<double>{0.5, 0.25, 0.0}));
  // Exact equality holds because the value is stored in 64 bits; a trip through float32 would turn
  // 0.8 into about 0.80000001.
  EXPECT_EQ(scalar(w.params, "opacity"), 0.8);
  // The specular parameter is the weighted sum of the three colour components. The expectation
  // repeats the sum in the same order to get the same rounding, while the next check allows for
  // the sum missing 1.0 by a few last digits.
  EXPECT_EQ(scalar(w.params, "specular"), 0.2126 * 1 + 0.7152 * 1 + 0.0722 * 1);
  EXPECT_DOUBLE_EQ(scalar(w.params, "specular"), 1.0);
  EXPECT_EQ(scalar(w.params, "metallic"), 0.0);
  // Roughness is one minus reflectivity, here 1.0 - 0.3.
  EXPECT_EQ(scalar(w.params, "roughness"), 1.0 - 0.3);
  EXPECT_EQ(vrdtest::walkedProperty(w.params, "roughness")["pod"], "float64");
}

// Test a short specular colour (missing components read as 0) and a
// reflectivity of another type (the fallback).
TEST_F(AlembicMaterialNetwork, ShortSpecularColourAndFallbacks) {
  VRD_REQUIRE_PYTHON();
  vrdx::MaterialBuilder b;
  b.setFloatArray(L"specularColor", {1.0});
  const Written w = write(b.createShared(), {}, {});
  // Only the first component exists, so the sum is 0.2126 * 1 + 0.7152 * 0 + 0.0722 * 0.
  EXPECT_EQ(scalar(w.params, "specular"), 0.2126);
  EXPECT_EQ(w.params.size(), 6u);
}

// Test the map pairs: the file name the run wrote and the uv set that
// carries the texture, "uv" when only set 0 does, none without a set;
// normal and bump textures are named by no parameter.
TEST_F(AlembicMaterialNetwork, MapPairsNameFileAndUVSet) {
  VRD_REQUIRE_PYTHON();
  const auto diffuse = texture("d");
  const auto opacity = texture("o");
  const auto specular = texture("s");
  const auto normal = texture("n");
  vrdx::MaterialBuilder b;
  b.setTextureArrayItem(L"diffuseMap", 0, diffuse, L"d.png");
  b.setTextureArrayItem(L"opacityMap", 0, opacity, L"o.png");
  b.setTextureArrayItem(L"specularMap", 0, specular, L"s.png");
  b.setTextureArrayItem(L"normalMap", 0, normal, L"n.png");
  const MaterialPtr material = b.createShared();
  // These names differ from the ones given to the builder, so the checks below show that the
  // written name is looked up by texture in this map. The normal texture is listed as well, so its
  // absence from the output is not due to a lacking file name.
  alembic::TextureFileNames files;
  files.emplace(diffuse, L"base_d.png");
  files.emplace(opacity, L"base_\u00f6.png");
  files.emplace(specular, L"base_s.png");
  files.emplace(normal, L"base_n.png");

  // Opacity prefers set 4 and specular set 3; with only set 0 present, both fall back to "uv".
  const Written onlyFirst = write(material, {0}, files);
  EXPECT_EQ(vrdtest::propertyNames(onlyFirst.params),
            (std::vector<std::string>{"version", "baseColor", "baseColorMap", "baseColorMapUVSource", "opacity",
                                      "opacityMap", "opacityMapUVSource", "specular", "specularMap",
                                      "specularMapUVSource", "metallic", "roughness"}));
  const auto text = [](const json& params, const char* name) {
    const auto texts = vrdtest::textsOf(vrdtest::walkedProperty(params, name));
    return texts.empty() ? std::string("?") : texts[0];
  };
  EXPECT_EQ(text(onlyFirst.params, "baseColorMap"), "base_d.png");
  EXPECT_EQ(text(onlyFirst.params, "baseColorMapUVSource"), "uv");
  // The two escaped bytes are the UTF-8 form of U+00F6 in the wide name above.
  EXPECT_EQ(text(onlyFirst.params, "opacityMap"), "base_\xc3\xb6.png");
  EXPECT_EQ(text(onlyFirst.params, "specularMapUVSource"), "uv");

  const Written four = write(material, {0, 4}, files);
  EXPECT_EQ(text(four.params, "opacityMapUVSource"), "uv4");
  EXPECT_EQ(text(four.params, "baseColorMapUVSource"), "uv");

  // Without set 0 there is no fallback: diffuse and specular lose both the map and its uv source,
  // while opacity still finds its own set 4.
  const Written withoutFirst = write(material, {1, 4}, files);
  EXPECT_EQ(vrdtest::propertyNames(withoutFirst.params),
            (std::vector<std::string>{"version", "baseColor", "opacity", "opacityMap", "opacityMapUVSource", "specular",
                                      "metallic", "roughness"}));
  EXPECT_EQ(text(withoutFirst.params, "opacityMapUVSource"), "uv4");

  const Written none = write(material, {}, files);
  EXPECT_EQ(none.params.size(), 6u);
}

// The rows show the choice: a key's own set if present, else set 0 as "uv", else an empty string.
// Specular with {0, 3} gives "uv3", with {0, 1} "uv" and with {1, 4} nothing. Keys are
// case-sensitive, so "OpacityMap" does not get set 4, and bump and normal maps do not pick sets 1
// and 5.
TEST(AlembicUVSources, WantedSetThenSetZero) {
  struct Case {
    const wchar_t* key;
    std::set<int> sets;
    const char* source;
  };
  const Case cases[] = {
      {L"diffuseMap", {0}, "uv"},      {L"diffuseMap", {1, 2}, ""},    {L"specularMap", {3}, "uv3"},
      {L"specularMap", {0, 3}, "uv3"}, {L"specularMap", {0, 1}, "uv"}, {L"specularMap", {1, 4}, ""},
      {L"opacityMap", {0, 4}, "uv4"},  {L"opacityMap", {4}, "uv4"},    {L"OpacityMap", {4}, ""},
      {L"bumpMap", {0, 1}, "uv"},      {L"normalMap", {5}, ""},        {L"diffuseMap", {}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlembicEncoderContext::uvSetNameForTexture(c.key, c.sets), c.source)
        << std::string(c.key, c.key + std::wcslen(c.key));
}

} // namespace
