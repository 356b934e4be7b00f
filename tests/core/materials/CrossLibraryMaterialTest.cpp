//===- tests/core/materials/CrossLibraryMaterialTest.cpp - One factory per process ===//
//
// Host-like: links the shared core and loads a plug-in whose decoder builds a
// shader and a material; both must land in the core's interning tables.
//
//===----------------------------------------------------------------------===//
#include "plugins/MaterialCarrier.h"

#include "util/Material.h"
#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/Decoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ShaderBuilder.h"
#include "vrdx/Texture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using util::detail::InternFactory;
using util::detail::MaterialContainer;
using util::detail::ShaderContainer;

using Results = std::vector<std::shared_ptr<vrdx::Content>>;

// Starts the core with the test plug-in's folder.
const vrd::Object* initWithPlugin() {
  const std::wstring folder = util::toUTF16FromOSNarrow(VRD_TEST_MATERIAL_PLUGIN_FOLDER);
  const wchar_t* paths[] = {folder.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_FATAL, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  return handle;
}

// What the plug-in's decoder \p id makes; the decoder is gone afterwards.
Results decodeWith(const std::wstring& id, const std::wstring& file) {
  Results results;
  const std::shared_ptr<vrdx::Decoder> decoder = vrdx::ExtensionManager::instance().createDecoder(id);
  EXPECT_TRUE(decoder);
  if (decoder) {
    std::istringstream none;
    std::wstring warnings;
    decoder->decode(results, none, nullptr, file, nullptr, warnings);
  }
  return results;
}

// Test that a shader and a material built in a plug-in are the very interned containers the host builds, and that
// releasing them on the host side brings the factories back to their baselines.
TEST(CrossLibraryMaterial, PluginAndHostShareTheFactories) {
  const vrd::Object* handle = initWithPlugin();
  ASSERT_NE(nullptr, handle);
  {
    const util::Material warm(util::Shader::getDefaultShader()); // the process default value set exists from here
  }
  const size_t materialBaseline = InternFactory<MaterialContainer>::size();
  const size_t shaderBaseline = InternFactory<ShaderContainer>::size();
  {
    const Results results = decodeWith(L"test.materials.CrossDecoder", L"x.cross");
    ASSERT_EQ(2u, results.size());
    const auto pluginShader = std::dynamic_pointer_cast<vrdx::Shader>(results[0]);
    ASSERT_TRUE(pluginShader);
    vrdx::ShaderBuilder builder;
    builder.setName(L"Cross");
    builder.addKey(L"gloss", vrdx::Shader::KT_FLOAT, 2);
    builder.addKey(L"tint", vrdx::Shader::KT_STRING, 1);
    EXPECT_TRUE(*builder.createShared() == *pluginShader);

    const auto& carried = static_cast<const vrdtest::MaterialCarrier&>(*results[1]).mMaterial;
    const util::Material hostMaterial = vrdtest::makeCrossMaterial();
    EXPECT_EQ(&hostMaterial.getValues(), &carried.getValues());
    EXPECT_EQ(&hostMaterial.getValues().mShader.getDefinition(), &carried.getValues().mShader.getDefinition());
    EXPECT_TRUE(hostMaterial == carried);
    EXPECT_EQ(L"r\u00e9d", *carried.getStringPtr(carried.getValues().mShader.getKeyIndex(L"tint")));
  }
  EXPECT_EQ(materialBaseline, InternFactory<MaterialContainer>::size());
  EXPECT_EQ(shaderBaseline, InternFactory<ShaderContainer>::size());
  handle->destroy();
}

// Test that a material a plug-in builds with the exported builders equals the host's material with the same writes.
TEST(CrossLibraryMaterial, PluginBuiltMaterialEqualsHostBuilt) {
  const vrd::Object* handle = initWithPlugin();
  ASSERT_NE(nullptr, handle);
  {
    const Results results = decodeWith(L"test.materials.BuilderDecoder", L"x.built");
    ASSERT_EQ(1u, results.size());
    const auto pluginMaterial = std::dynamic_pointer_cast<vrdx::Material>(results[0]);
    ASSERT_TRUE(pluginMaterial);
    EXPECT_EQ(0.5, pluginMaterial->color_r());
    EXPECT_EQ(L"tex/a.png", pluginMaterial->colormap());
    const auto& textures = pluginMaterial->diffuseMap();
    ASSERT_EQ(2u, textures.size());
    EXPECT_TRUE(textures[0]->isValid());
    EXPECT_EQ(30, textures[0]->getBuffer()[2]);

    vrdx::MaterialBuilder builder;
    builder.color_r(0.5);
    builder.diffuseMap({textures[0]}, {L"tex/a.png"});
    const auto hostMaterial = builder.createShared();
    EXPECT_TRUE(*hostMaterial == *pluginMaterial);
    EXPECT_TRUE(*pluginMaterial == *hostMaterial);
    builder.color_g(0.5);
    EXPECT_FALSE(*builder.createShared() == *pluginMaterial);
  }
  handle->destroy();
}

} // namespace
