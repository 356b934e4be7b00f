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
#include "vrdx/ShaderBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using util::detail::InternFactory;
using util::detail::MaterialContainer;
using util::detail::ShaderContainer;

// Test that a shader and a material built in a plug-in are the very interned containers the host builds, and that
// releasing them on the host side brings the factories back to their baselines.
TEST(CrossLibraryMaterial, PluginAndHostShareTheFactories) {
  const std::wstring folder = util::toUTF16FromOSNarrow(VRD_TEST_MATERIAL_PLUGIN_FOLDER);
  const wchar_t* paths[] = {folder.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_FATAL, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  {
    const util::Material warm(util::Shader::getDefaultShader()); // the process default value set exists from here
  }
  const size_t materialBaseline = InternFactory<MaterialContainer>::size();
  const size_t shaderBaseline = InternFactory<ShaderContainer>::size();
  {
    std::vector<std::shared_ptr<vrdx::Content>> results;
    {
      const std::shared_ptr<vrdx::Decoder> decoder =
          vrdx::ExtensionManager::instance().createDecoder(L"test.materials.CrossDecoder");
      ASSERT_TRUE(decoder);
      std::istringstream none;
      std::wstring warnings;
      decoder->decode(results, none, nullptr, L"x.cross", nullptr, warnings);
    }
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

} // namespace
