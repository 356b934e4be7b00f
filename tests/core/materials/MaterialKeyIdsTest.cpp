//===- tests/core/materials/MaterialKeyIdsTest.cpp - The built-in key id table ===//
//
// The table is resolved once per process: this executable owns its first use.
//
//===----------------------------------------------------------------------===//
#include "support/Thrown.h"

#include "util/LegacyTextures.h"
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
// and the uv-set clearing of a mesh that maps every set.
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

  // A mesh with coordinates in every uv set keeps every map.
  util::Mesh mapped("m");
  mapped.mFaces.emplace_back(util::IndexList{0, 1, 2});
  for (auto& set : mapped.mUVSets)
    set.emplace_back(0.5, 0.5);
  m.setTextureArrayItem(ids[Material::KEY_NORMALMAP], 0, texture, L"set");
  m.removeTexturesWithoutUVs(mapped);
  EXPECT_EQ(texture, m.findTextures(ids[Material::KEY_NORMALMAP])[0]);
}

// Test the per-item clearing and the loop over the ten maps: an item goes only when the mesh has faces and neither
// uv set 0 nor the item's own set has coordinates; defaults are copied into the own values on write and stay as
// they were.
TEST(MaterialKeyIds, ClearsTexturesWithoutCoordinates) {
  const util::Shader shader = fullShader();
  const std::vector<uint64_t>& ids = Material::getKeyIds(util::detail::MaterialContainer(shader));
  const uint64_t normalMap = ids[Material::KEY_NORMALMAP];
  const auto valid = std::make_shared<util::SimpleTexture>(L"memory://k.raw", 1, 1, 1, new uint8_t[1]{4});
  ASSERT_TRUE(valid->isValid());

  Material defaults(shader);
  defaults.setTextureArrayItem(normalMap, 0, valid, L"d");
  const util::detail::MaterialHandle saved = util::detail::getDefaultValueSet();
  util::detail::installDefaultValueSet(defaults.getValuesHandle());
  Material fromDefaults(shader);
  util::detail::installDefaultValueSet(saved);
  ASSERT_EQ(nullptr, fromDefaults.getValues().findTextures(normalMap));

  util::Mesh faces("faces");
  faces.mVertexCoords = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  faces.mFaces.emplace_back(util::IndexList{0, 1, 2});
  util::Mesh withSet0(faces);
  withSet0.mUVSets[0] = {{0, 0}};
  util::Mesh withSet5(faces);
  withSet5.mUVSets[5] = {{0, 0}};
  util::Mesh noFaces("none");

  struct Case {
    const char* what;
    const util::Mesh* mesh;
    bool cleared;
  };
  for (const Case& c : {Case{"sets 0 and 5 empty", &faces, true}, Case{"set 0 has coordinates", &withSet0, false},
                        Case{"set 5 has coordinates", &withSet5, false}, Case{"no faces", &noFaces, false}}) {
    Material m = fromDefaults;
    m.removeTextureWithoutUVs(normalMap, 0, *c.mesh, 5);
    if (c.cleared) {
      ASSERT_NE(nullptr, m.getValues().findTextures(normalMap)) << c.what;
      EXPECT_EQ(Material::getEmptyTexture(), m.findTextures(normalMap)[0]) << c.what;
      EXPECT_EQ(L"", m.findStrings(normalMap)[0]) << c.what;
    } else {
      EXPECT_EQ(fromDefaults, m) << c.what;
    }
    EXPECT_EQ(valid, m.getDefaults().findTextures(normalMap)[0]) << c.what;
    EXPECT_EQ(L"d", m.getDefaults().findStrings(normalMap)[0]) << c.what;
  }

  // An item past the array, an invalid texture and a key no value set holds change nothing.
  Material m = fromDefaults;
  m.removeTextureWithoutUVs(normalMap, 7, faces, 5);
  m.removeTextureWithoutUVs(ids[Material::KEY_NAME], 0, faces, 5);
  EXPECT_EQ(fromDefaults, m);
  m.setTextureArrayItem(normalMap, 0, Material::getEmptyTexture(), L"");
  const Material before = m;
  m.removeTextureWithoutUVs(normalMap, 0, faces, 5);
  EXPECT_EQ(before, m);

  // The loop: a valid texture in every map, uv set 0 empty, sets 1 and 6 filled: the bump and emissive maps stay.
  Material all(shader);
  for (size_t slot = 0; slot < util::LEGACY_TEXTURE_SLOT_COUNT; ++slot)
    util::setLegacyTexture(all, slot, valid);
  util::Mesh partial(faces);
  partial.mUVSets[1] = {{0, 0}};
  partial.mUVSets[6] = {{0, 0}};
  all.removeTexturesWithoutUVs(partial);
  for (size_t slot = 0; slot < util::LEGACY_TEXTURE_SLOT_COUNT; ++slot) {
    const bool kept = util::getLegacyTextureSlot(slot).uvSet == 1 || util::getLegacyTextureSlot(slot).uvSet == 6;
    EXPECT_EQ(kept ? valid : Material::getEmptyTexture(), util::getLegacyTexture(all, slot)) << slot;
  }
}

} // namespace
