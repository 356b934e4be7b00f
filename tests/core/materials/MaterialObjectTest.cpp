//===- tests/core/materials/MaterialObjectTest.cpp - vrdx::Material --------===//
#include "core/materials/MaterialObjectSupport.h"

#include "core/materials/CoreShader.h"
#include "support/OtherContent.h"
#include "support/Thrown.h"
#include "util/SimpleTexture.h"
#include "vrdx/ShaderBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using vrdtest::makeTexture;
using vrdtest::storageOf;
using vrdtest::valueOf;

struct KeyPeek : vrdx::BuiltinMaterialAttributes {
  using BuiltinMaterialAttributes::fillBuiltinKeys;
};

std::shared_ptr<vrdx::Material> defaultMaterial() {
  return vrdx::MaterialBuilder().createShared();
}

// Test that the key list holds the built-in names first, then the shader keys not among them, once, in name order.
TEST(MaterialObject, KeyList) {
  const auto material = defaultMaterial();
  const std::vector<std::wstring>& keys = material->getKeys();
  std::vector<std::wstring> builtin;
  ((*material).*(&KeyPeek::fillBuiltinKeys))(builtin);
  ASSERT_EQ(83u, builtin.size());
  ASSERT_EQ(108u, keys.size());
  EXPECT_EQ(builtin, std::vector<std::wstring>(keys.begin(), keys.begin() + 83));
  const std::vector<std::wstring> shaderOnly = {
      L"ambientColor",      L"bumpMap",           L"bumpmapTrafo",      L"colormapTrafo",   L"diffuseColor",
      L"diffuseMap",        L"dirtmapTrafo",      L"emissiveColor",     L"emissiveMap",     L"emissivemapTrafo",
      L"metallicMap",       L"metallicmapTrafo",  L"normalMap",         L"normalmapTrafo",  L"occlusionMap",
      L"occlusionmapTrafo", L"opacityMap",        L"opacityMap.cutoff", L"opacityMap.mode", L"opacitymapTrafo",
      L"roughnessMap",      L"roughnessmapTrafo", L"specularColor",     L"specularMap",     L"specularmapTrafo"};
  EXPECT_EQ(shaderOnly, std::vector<std::wstring>(keys.begin() + 83, keys.end()));
  EXPECT_EQ(&keys, &material->getKeys());
}

// Test the type of built-in names and of shader keys by type and element count, and the refusal of other names.
TEST(MaterialObject, TypesAndKeyPresence) {
  const auto material = defaultMaterial();
  const std::pair<const wchar_t*, int> types[] = {
      {L"diffuseMap", 12}, {L"bumpMap", 11},        {L"diffuseColor", 6}, {L"doubleSided", 3},
      {L"color.r", 2},     {L"opacityMap.mode", 1}, {L"opacity", 2},      {L"colormap", 1},
  };
  for (const auto& [key, type] : types)
    EXPECT_EQ(type, material->getType(key)) << std::wstring(key).size();
  EXPECT_EQ("unknown shader key: x", vrdtest::thrownText<std::invalid_argument>([&] { material->getType(L"x"); }));
  EXPECT_TRUE(material->hasKey(L"color.r"));
  EXPECT_TRUE(material->hasKey(L"diffuseMap"));
  EXPECT_FALSE(material->hasKey(L"x"));
  EXPECT_FALSE(material->hasKey(L"color.a"));

  // Ints and multi-element bools and strings only exist on other shaders.
  vrdx::ShaderBuilder shaderBuilder;
  shaderBuilder.addKey(L"i1", vrdx::Shader::KT_INT, 1);
  shaderBuilder.addKey(L"i2", vrdx::Shader::KT_INT, 2);
  shaderBuilder.addKey(L"b2", vrdx::Shader::KT_BOOL, 2);
  shaderBuilder.addKey(L"s2", vrdx::Shader::KT_STRING, 3);
  const auto custom = vrdx::MaterialBuilder(shaderBuilder.createShared()).createShared();
  EXPECT_EQ(4, custom->getType(L"i1"));
  EXPECT_EQ(8, custom->getType(L"i2"));
  EXPECT_EQ(7, custom->getType(L"b2"));
  EXPECT_EQ(5, custom->getType(L"s2"));
}

// Test the array reads: a cached copy of the stored run (own values, else defaults), empty for another type.
TEST(MaterialObject, ArrayReads) {
  const auto material = defaultMaterial();
  const std::vector<double>& color = material->getFloatArray(L"diffuseColor");
  EXPECT_EQ((std::vector<double>{1.0, 1.0, 1.0}), color);
  EXPECT_EQ(&color, &material->getFloatArray(L"diffuseColor"));
  EXPECT_TRUE(material->getBoolArray(L"diffuseColor").empty());
  EXPECT_TRUE(material->getIntArray(L"diffuseColor").empty());
  EXPECT_EQ((std::vector<std::wstring>{L"", L""}), material->getStringArray(L"diffuseMap"));
  EXPECT_EQ((std::vector<uint8_t>{1}), material->getBoolArray(L"doubleSided"));
  EXPECT_EQ("unknown shader key: nope",
            vrdtest::thrownText<std::invalid_argument>([&] { material->getStringArray(L"nope"); }));

  vrdx::MaterialBuilder builder;
  builder.setStringArray(L"diffuseMap", {L"a"});
  builder.setFloatArray(L"bumpmapTrafo", {2.0, 3.0});
  const auto written = builder.createShared();
  EXPECT_EQ((std::vector<std::wstring>{L"a", L""}), written->getStringArray(L"diffuseMap"));
  EXPECT_EQ((std::vector<double>{2.0, 3.0, 0.0, 0.0, 0.0}), written->getFloatArray(L"bumpmapTrafo"));
}

// Test the typed reads by name: built-in names first, then the key's first value; a key without a value of the
// asked type is refused rather than read through null.
TEST(MaterialObject, TypedReads) {
  vrdx::MaterialBuilder builder;
  builder.color_g(0.25);
  builder.name(L"N");
  const auto material = builder.createShared();
  EXPECT_EQ(0.25, material->getFloat(L"color.g"));
  EXPECT_EQ(1.0, material->getFloat(L"diffuseColor"));
  EXPECT_EQ(L"N", material->getString(L"name"));
  EXPECT_EQ(L"blend", material->getString(L"opacityMap.mode"));
  EXPECT_EQ(1, material->getBool(L"doubleSided"));
  EXPECT_EQ(L"", material->getString(L"diffuseMap")); // the colour map's URI

  EXPECT_EQ("unknown int key 'opacity'", vrdtest::thrownText<std::domain_error>([&] { material->getInt(L"opacity"); }));
  EXPECT_EQ("unknown bool key 'roughness'",
            vrdtest::thrownText<std::domain_error>([&] { material->getBool(L"roughness"); }));
  EXPECT_EQ("unknown float key 'opacityMap.mode'",
            vrdtest::thrownText<std::domain_error>([&] { material->getFloat(L"opacityMap.mode"); }));
  EXPECT_EQ("unknown string key 'diffuseColor'",
            vrdtest::thrownText<std::domain_error>([&] { material->getString(L"diffuseColor"); }));
  EXPECT_EQ("unknown texture key 'name'",
            vrdtest::thrownText<std::domain_error>([&] { material->getTexture(L"name"); }));
  EXPECT_EQ("unknown shader key: nope",
            vrdtest::thrownText<std::invalid_argument>([&] { material->getFloat(L"nope"); }));
}

// Test the texture objects: one per key and item, kept per material object; the single texture and the array are
// distinct objects; a copy shares what was made before it; another object over the same value makes its own.
TEST(MaterialObject, TextureObjects) {
  const auto texture = makeTexture();
  vrdx::MaterialBuilder builder;
  builder.diffuseMap({texture}, {L"u"});
  const auto material = builder.createShared();

  EXPECT_EQ("invalid vector subscript",
            vrdtest::thrownText<std::out_of_range>([&] { material->getTexture(L"diffuseMap", 2); }));
  const auto& items = material->getTextureArray(L"diffuseMap");
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(items[1], material->getTexture(L"diffuseMap", 1));
  EXPECT_EQ(&items, &material->diffuseMap());

  const auto single = material->getTexture(L"diffuseMap");
  EXPECT_EQ(single, material->getTexture(L"diffuseMap"));
  EXPECT_NE(single, items[0]);
  EXPECT_EQ(storageOf(texture), storageOf(single));
  EXPECT_EQ(storageOf(texture), storageOf(items[0]));

  const auto& impl = dynamic_cast<const vrdx::MaterialImpl&>(*material);
  const vrdx::MaterialImpl copy(impl);
  EXPECT_EQ(single, copy.getTexture(L"diffuseMap"));
  EXPECT_EQ(items[0], copy.getTextureArray(L"diffuseMap")[0]);
  const vrdx::MaterialImpl other(impl.getMaterial());
  EXPECT_NE(single, other.getTexture(L"diffuseMap"));
  EXPECT_EQ(storageOf(single), storageOf(other.getTexture(L"diffuseMap")));
  EXPECT_EQ(impl.getShader(), copy.getShader());
}

// Test blind data: free names, the own values' pointers, a refusal for a name without one.
TEST(MaterialObject, BlindData) {
  const auto plain = defaultMaterial();
  EXPECT_EQ("unknown blind data key: x",
            vrdtest::thrownText<std::invalid_argument>([&] { plain->getBlindData(L"x"); }));
  EXPECT_TRUE(plain->getBlindDataKeys().empty());

  int payload = 0;
  int other = 0;
  vrdx::MaterialBuilder builder;
  builder.setBlindData(L"x", &payload);
  builder.setBlindData(L"a", &other);
  builder.setBlindData(L"x", &payload);
  const auto material = builder.createShared();
  EXPECT_EQ(&payload, material->getBlindData(L"x"));
  EXPECT_EQ(&other, material->getBlindData(L"a"));
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"x"}), material->getBlindDataKeys());
  EXPECT_EQ(&material->getBlindDataKeys(), &material->getBlindDataKeys());
  EXPECT_EQ(108u, material->getKeys().size());
  EXPECT_EQ("unknown blind data key: y",
            vrdtest::thrownText<std::invalid_argument>([&] { material->getBlindData(L"y"); }));
}

// Test equality and order: own values decide, defaults do not; other content is unequal and unordered.
TEST(MaterialObject, EqualityAndOrder) {
  const auto before = defaultMaterial();
  const util::detail::MaterialHandle saved = util::detail::getDefaultValueSet();
  util::Material otherDefaults(util::Shader::getDefaultShader());
  otherDefaults.setFloat(util::Shader::getDefaultShader().getKeyIndex(L"opacity"), 0.5);
  util::detail::installDefaultValueSet(otherDefaults.getValuesHandle());
  const auto after = defaultMaterial();
  util::detail::installDefaultValueSet(saved);

  EXPECT_EQ(0.5, after->opacity());
  EXPECT_EQ(1.0, before->opacity());
  EXPECT_TRUE(*before == *after);
  EXPECT_TRUE(before->equals(*after));
  EXPECT_FALSE(*before != *after);
  EXPECT_FALSE(*before < *after);
  EXPECT_FALSE(*after < *before);

  vrdx::MaterialBuilder builder;
  builder.color_b(0.5);
  const auto changed = builder.createShared();
  EXPECT_TRUE(*changed != *before);
  EXPECT_NE(*changed < *before, *before < *changed);

  const auto texture = makeTexture();
  EXPECT_FALSE(*before == *texture);
  EXPECT_TRUE(*before != *texture);
  EXPECT_THROW((void)(*before < *texture), std::bad_cast);
  const vrdtest::OtherContent unrelated;
  EXPECT_FALSE(before->equals(unrelated));
  EXPECT_THROW((void)(*before < unrelated), std::bad_cast);
}

// Test the three ways to make a material object: on the default shader, on a given shader object (shared), and
// around a value (a new shader object on its shader).
TEST(MaterialObject, Constructors) {
  const vrdx::MaterialImpl fresh;
  EXPECT_EQ(L"PlenwickShader", fresh.getShader()->getName());
  EXPECT_EQ(L"PlenwickShader", fresh.shader());

  vrdx::ShaderBuilder shaderBuilder;
  shaderBuilder.setName(L"Custom");
  const auto shader = shaderBuilder.createShared();
  const vrdx::MaterialImpl onShader(shader);
  EXPECT_EQ(shader, onShader.getShader());
  EXPECT_EQ(L"Custom", onShader.shader());
  EXPECT_THROW(vrdx::MaterialImpl{std::shared_ptr<vrdx::Shader>()}, std::invalid_argument);

  const vrdx::MaterialImpl around(onShader.getMaterial());
  EXPECT_NE(shader, around.getShader());
  EXPECT_TRUE(*shader == *around.getShader());
  EXPECT_TRUE(around.getMaterial() == onShader.getMaterial());
}

} // namespace
