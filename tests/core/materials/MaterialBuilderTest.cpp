//===- tests/core/materials/MaterialBuilderTest.cpp - vrdx::MaterialBuilder ===//
#include "core/materials/MaterialObjectSupport.h"

#include "support/Thrown.h"
#include "vrdx/MaterialUtils.h"
#include "vrdx/ShaderBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vrdtest::makeTexture;
using vrdtest::setOnlyTexts;
using vrdtest::storageOf;
using vrdtest::valueOf;

uint64_t builderKeyId(const wchar_t* key) {
  return util::Shader::getDefaultShader().getKeyIndex(key);
}

std::vector<uint8_t> setFlags(const vrdx::Material& material, const wchar_t* key) {
  uint64_t count = 0;
  const uint8_t* flags = valueOf(material).getValues().findSetFlags(builderKeyId(key), &count);
  return flags != nullptr ? std::vector<uint8_t>(flags, flags + count) : std::vector<uint8_t>();
}

// Test that bools go through the built-in setter only for built-in names (which take only the byte 1 as true), and
// that other bool keys keep the byte as given.
TEST(MaterialBuilder, BoolBytes) {
  vrdx::MaterialBuilder builder;
  builder.setBool(L"doubleSided", 2);
  EXPECT_FALSE(builder.createShared()->doubleSided());
  builder.setBool(L"doubleSided", 1);
  EXPECT_TRUE(builder.createShared()->doubleSided());

  vrdx::ShaderBuilder shaderBuilder;
  shaderBuilder.addKey(L"flag", vrdx::Shader::KT_BOOL, 1);
  vrdx::MaterialBuilder custom(shaderBuilder.createShared());
  custom.setBool(L"flag", 2);
  const auto material = custom.createShared();
  EXPECT_EQ(2, material->getBool(L"flag"));
  EXPECT_EQ((std::vector<uint8_t>{2}), material->getBoolArray(L"flag"));
}

// Test the refusals of the typed setters; each leaves the material as it was.
TEST(MaterialBuilder, Refusals) {
  vrdx::MaterialBuilder builder;
  builder.color_r(0.5);
  const auto before = builder.createShared();
  const struct {
    std::function<void()> write;
    std::string text;
  } cases[] = {
      {[&] { builder.setString(L"colormap", L"x"); }, "Key colormap reserved."},
      {[&] { builder.setString(L"dirtmap", L"x"); }, "Key dirtmap reserved."},
      {[&] { builder.setFloat(L"nope", 1.0); }, "unknown shader key: nope"},
      {[&] { builder.setFloatArray(L"color.r", {1.0}); }, "unknown shader key: color.r"},
      {[&] { builder.setTexture(L"nope", makeTexture(), L"u"); }, "unknown shader key: nope"},
      {[&] { builder.setBool(L"nope", 1); }, "unknown shader key: nope"},
      {[&] { builder.opacitymap_mode(L"opaque "); }, "illegal value"},
      {[&] { builder.setTextureArrayItem(L"diffuseMap", 2, makeTexture(), L"u"); }, "invalid shader key element index"},
      {[&] { builder.setTextureArrayItem(L"bumpMap", 1, makeTexture(), L"u"); }, "invalid shader key element index"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, vrdtest::thrownText<std::exception>(c.write));
    EXPECT_TRUE(*builder.createShared() == *before) << c.text;
  }
  EXPECT_THROW(builder.setString(L"colormap", L"x"), std::domain_error);
  EXPECT_THROW(builder.setFloat(L"nope", 1.0), std::invalid_argument);
}

// Test that a single-value write on a key the own values lack creates it with one element, for floats and textures.
TEST(MaterialBuilder, SingleValueWritesCreateOneElement) {
  vrdx::MaterialBuilder builder;
  builder.setFloat(L"diffuseColor", 0.4);
  builder.setTexture(L"diffuseMap", makeTexture(), L"u");
  builder.setFloat(L"color.b", 0.6); // a built-in name: the colour's element 2
  const auto material = builder.createShared();
  EXPECT_EQ((std::vector<double>{0.4, 1.0, 0.6}), material->getFloatArray(L"diffuseColor"));
  EXPECT_EQ(1u, material->getTextureArray(L"diffuseMap").size());
  EXPECT_EQ((std::vector<std::wstring>{L"u"}), material->getStringArray(L"diffuseMap"));

  vrdx::MaterialBuilder scalar;
  scalar.setFloat(L"diffuseColor", 0.4);
  EXPECT_EQ((std::vector<double>{0.4}), scalar.createShared()->getFloatArray(L"diffuseColor"));
}

// Test that an item write copies the defaults' array first, so only the written item is flagged.
TEST(MaterialBuilder, TextureItemWrites) {
  const auto texture = makeTexture();
  vrdx::MaterialBuilder builder;
  builder.setTextureArrayItem(L"diffuseMap", 1, texture, L"d");
  const auto material = builder.createShared();
  EXPECT_EQ((std::vector<uint8_t>{0, 1}), setFlags(*material, L"diffuseMap"));
  const auto& items = material->getTextureArray(L"diffuseMap");
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(vrd::getBuiltinEmptyTexture().get(), storageOf(items[0]));
  EXPECT_EQ(storageOf(texture), storageOf(items[1]));
  EXPECT_EQ(L"", material->colormap());
  EXPECT_EQ(L"d", material->dirtmap());
  EXPECT_EQ((std::vector<std::wstring>{L"dirtmap", L"d"}), setOnlyTexts(*material));
}

// Test that copies are snapshots: a write between two copies is exactly their difference.
TEST(MaterialBuilder, CreateSharedSnapshots) {
  vrdx::MaterialBuilder builder;
  builder.roughness(0.3);
  const auto first = builder.createShared();
  builder.metallic(0.9);
  const auto second = builder.createShared();
  EXPECT_EQ((std::vector<std::wstring>{L"metallic", L"0.9", L"roughness", L"0.3"}), setOnlyTexts(*second));
  EXPECT_EQ((std::vector<std::wstring>{L"roughness", L"0.3"}), setOnlyTexts(*first));
  EXPECT_EQ(0.3, first->roughness());
  EXPECT_TRUE(*first != *second);
  EXPECT_NE(first.get(), second.get());
}

// Test that the hand-over gives away the very object the setters wrote, and the builder starts again on the same
// shader object with no own values.
TEST(MaterialBuilder, CreateSharedAndResetHandsOver) {
  vrdx::ShaderBuilder shaderBuilder;
  shaderBuilder.setName(L"Handed");
  vrdx::MaterialBuilder builder(shaderBuilder.createShared());
  builder.color_r(0.1);
  const vrdx::MaterialImpl* written = &vrdx::MaterialBuilderAccess::underConstruction(builder);
  const auto shader = written->getShader();
  const auto handed = builder.createSharedAndReset();
  EXPECT_EQ(written, handed.get());
  EXPECT_EQ(0.1, handed->color_r());
  const auto next = builder.createShared();
  EXPECT_EQ(1.0, next->color_r());
  EXPECT_TRUE(setOnlyTexts(*next).empty());
  EXPECT_EQ(shader, next->getShader());
  EXPECT_EQ(shader, handed->getShader());
}

// Test a builder made from a material: it starts from the material's values and never changes the material.
TEST(MaterialBuilder, FromMaterial) {
  vrdx::MaterialBuilder source;
  source.name(L"Brick");
  const auto original = source.createShared();
  vrdx::MaterialBuilder builder(original);
  builder.opacity(0.25);
  const auto derived = builder.createShared();
  EXPECT_EQ(L"Brick", derived->name());
  EXPECT_EQ(0.25, derived->opacity());
  EXPECT_EQ(1.0, original->opacity());
  EXPECT_THROW(vrdx::MaterialBuilder{std::shared_ptr<vrdx::Material>()}, std::invalid_argument);
}

// Test the translation of texture-map names to their shader key and item, and the refusal of every other name.
TEST(MaterialBuilder, SRLMapNames) {
  const std::pair<const wchar_t*, std::pair<std::wstring, size_t>> names[] = {
      {L"bumpmap", {L"bumpMap", 0}},           {L"colormap", {L"diffuseMap", 0}},
      {L"dirtmap", {L"diffuseMap", 1}},        {L"emissivemap", {L"emissiveMap", 0}},
      {L"metallicmap", {L"metallicMap", 0}},   {L"normalmap", {L"normalMap", 0}},
      {L"occlusionmap", {L"occlusionMap", 0}}, {L"opacitymap", {L"opacityMap", 0}},
      {L"roughnessmap", {L"roughnessMap", 0}}, {L"specularmap", {L"specularMap", 0}},
  };
  for (const auto& [name, answer] : names)
    EXPECT_EQ(answer, vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(name));
  for (const char* name : {"Colormap", "material.colormap", "name", "color.r", "opacitymap.mode", "colormap.su", ""})
    EXPECT_EQ(std::string("unknown SRL map name: ") + name, vrdtest::thrownText<std::invalid_argument>([&] {
                vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(std::wstring(name, name + strlen(name)));
              }));
}

// Test the exported string form: the core's set-only texts, copied into plain strings.
TEST(MaterialBuilder, MaterialAsSRLStrings) {
  vrdx::MaterialBuilder builder;
  builder.color_r(0.5);
  builder.diffuseMap({makeTexture()}, {L"tex.png"});
  builder.name(L"M");
  const auto material = builder.createShared();
  EXPECT_EQ(setOnlyTexts(*material), vrdx::MaterialUtils::getMaterialAsSRLStrings(*material, true));
  const auto all = vrdx::MaterialUtils::getMaterialAsSRLStrings(*material, false);
  std::vector<vrd::SharedText> shared;
  vrd::materialToSRLStrings(valueOf(*material), false, shared);
  ASSERT_EQ(shared.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(*shared[i], all[i]);
}

} // namespace
