//===- tests/core/materials/MaterialKeyIdsTest.cpp - The built-in key id table ===//
//
// The table is resolved once per process: this executable owns its first use.
//
//===----------------------------------------------------------------------===//
#include "support/Thrown.h"

#include "util/Material.h"
#include "util/Mesh.h"
#include "util/RuntimeErrorST.h"
#include "util/SimpleTexture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using util::Material;

const wchar_t* const kNames[] = {L"name",
                                 L"diffuseMap",
                                 L"bumpMap",
                                 L"specularMap",
                                 L"opacityMap",
                                 L"normalMap",
                                 L"colormapTrafo",
                                 L"bumpmapTrafo",
                                 L"dirtmapTrafo",
                                 L"specularmapTrafo",
                                 L"opacitymapTrafo",
                                 L"normalmapTrafo",
                                 L"ambientColor",
                                 L"diffuseColor",
                                 L"specularColor",
                                 L"opacity",
                                 L"shininess",
                                 L"reflectivity",
                                 L"bumpValue",
                                 L"metallic",
                                 L"roughness",
                                 L"emissiveColor",
                                 L"emissiveMap",
                                 L"metallicMap",
                                 L"roughnessMap",
                                 L"occlusionMap",
                                 L"emissivemapTrafo",
                                 L"metallicmapTrafo",
                                 L"roughnessmapTrafo",
                                 L"occlusionmapTrafo",
                                 L"opacityMap.mode",
                                 L"opacityMap.cutoff",
                                 L"doubleSided"};

bool isTextureKey(const std::wstring& name) {
  return name.size() > 3 && name.compare(name.size() - 3, 3, L"Map") == 0;
}

// A shader with all 33 names (in reverse, so ids differ from the table positions) plus "first" as id 0.
util::Shader fullShader() {
  util::Shader shader(L"Full");
  shader.addKey(L"first", util::KT_INT, 1);
  for (int i = 32; i >= 0; --i)
    shader.addKey(kNames[i], isTextureKey(kNames[i]) ? util::KT_TEXTURE : util::KT_FLOAT,
                  std::wstring(kNames[i]) == L"diffuseMap" ? 2 : 1);
  return shader;
}

// Test the table: a shader lacking "name" fails and leaves the table unresolved; the next call, on a shader with
// all 33 names, resolves it; later calls answer that table whatever they pass. Then the texture clearing on it,
// and the uv-set clearing that is not available yet.
TEST(MaterialKeyIds, ResolvedOnceThenClearing) {
  util::Shader partial(L"Partial");
  partial.addKey(L"diffuseMap", util::KT_TEXTURE, 2);
  const util::detail::MaterialContainer partialValues(partial);
  EXPECT_EQ("unknown shader key: name",
            vrdtest::thrownText<std::invalid_argument>([&] { Material::getKeyIds(partialValues); }));

  const util::Shader shader = fullShader();
  const util::detail::MaterialContainer fullValues(shader);
  const std::vector<uint64_t>& ids = Material::getKeyIds(fullValues);
  ASSERT_EQ(33u, ids.size());
  for (size_t i = 0; i < 33; ++i)
    EXPECT_EQ(33 - i, ids[i]) << i;
  EXPECT_EQ(&ids, &Material::getKeyIds(partialValues));
  EXPECT_EQ(ids, Material::getKeyIds(util::detail::MaterialContainer(util::Shader(L"EmptyShader"))));

  Material m(shader);
  const auto texture = std::make_shared<util::SimpleTexture>(L"memory://k.raw", 1, 1, 1, new uint8_t[1]{4});
  for (const auto key : {Material::KEY_DIFFUSEMAP, Material::KEY_BUMPMAP, Material::KEY_SPECULARMAP,
                         Material::KEY_OPACITYMAP, Material::KEY_NORMALMAP, Material::KEY_EMISSIVEMAP,
                         Material::KEY_OCCLUSIONMAP, Material::KEY_ROUGHNESSMAP, Material::KEY_METALLICMAP})
    m.setTextureArrayItem(ids[key], 0, texture, L"set");
  m.setTextureArrayItem(ids[Material::KEY_DIFFUSEMAP], 1, texture, L"set");
  m.removeNonColormapTextures();
  EXPECT_EQ(texture, m.findTextures(ids[Material::KEY_DIFFUSEMAP])[0]);
  EXPECT_EQ(L"set", m.findStrings(ids[Material::KEY_DIFFUSEMAP])[0]);
  EXPECT_EQ(Material::getEmptyTexture(), m.findTextures(ids[Material::KEY_DIFFUSEMAP])[1]);
  EXPECT_EQ(L"", m.findStrings(ids[Material::KEY_DIFFUSEMAP])[1]);
  for (const auto key :
       {Material::KEY_BUMPMAP, Material::KEY_SPECULARMAP, Material::KEY_OPACITYMAP, Material::KEY_NORMALMAP,
        Material::KEY_EMISSIVEMAP, Material::KEY_OCCLUSIONMAP, Material::KEY_ROUGHNESSMAP, Material::KEY_METALLICMAP}) {
    EXPECT_EQ(Material::getEmptyTexture(), m.findTextures(ids[key])[0]) << key;
    EXPECT_EQ(L"", m.findStrings(ids[key])[0]) << key;
  }

  // Clearing by uv sets waits for the mesh kernel's per-item operation.
  const util::Mesh mesh("m");
  EXPECT_EQ("not implemented: removeTextureWithoutUVs",
            vrdtest::thrownText<util::RuntimeErrorST>([&] { m.removeTexturesWithoutUVs(mesh); }));
}

} // namespace
