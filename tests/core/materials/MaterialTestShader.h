//===- tests/core/materials/MaterialTestShader.h - A small test shader ----===//
#ifndef VRD_TESTS_CORE_MATERIALS_MATERIALTESTSHADER_H
#define VRD_TESTS_CORE_MATERIALS_MATERIALTESTSHADER_H

#include "core/materials/DefaultMaterialInstall.h"
#include "util/Material.h"
#include "util/Shader.h"
#include "util/SimpleTexture.h"

#include <memory>

namespace vrdtest {

/// Key ids of the test shader.
enum TestKey : uint64_t { KEY_F = 0, KEY_S = 1, KEY_T = 2, KEY_B = 3, KEY_I = 4, TEST_KEY_COUNT = 5 };

/// "TestShader": f float[3], s string[1], t texture[2], b bool[1], i int[2].
inline util::Shader makeTestShader() {
  util::Shader shader(L"TestShader");
  shader.addKey(L"f", util::KT_FLOAT, 3);
  shader.addKey(L"s", util::KT_STRING, 1);
  shader.addKey(L"t", util::KT_TEXTURE, 2);
  shader.addKey(L"b", util::KT_BOOL, 1);
  shader.addKey(L"i", util::KT_INT, 2);
  return shader;
}

/// The default textures of the test shader's "t" key.
inline const std::shared_ptr<const util::Texture>& defaultTexture(int item) {
  static const std::shared_ptr<const util::Texture> textures[2] = {
      std::make_shared<util::SimpleTexture>(L"memory://d0.raw", 1, 1, 1, new uint8_t[1]{1}),
      std::make_shared<util::SimpleTexture>(L"memory://d1.raw", 1, 1, 1, new uint8_t[1]{2})};
  return textures[item];
}

/// Installs the test shader and its defaults (f = 0.1 0.2 0.3, s = "dflt",
/// t = two textures with URIs "d0", "d1", b = 1, i = 7 8) as the process
/// defaults through the start-up functions.
inline void installTestDefaults() {
  const util::Shader shader = makeTestShader();
  util::Material defaults(shader);
  defaults.setFloatArray(KEY_F, {0.1, 0.2, 0.3});
  defaults.setString(KEY_S, L"dflt");
  defaults.setTextureArray(KEY_T, {defaultTexture(0), defaultTexture(1)}, {L"d0", L"d1"});
  defaults.setBool(KEY_B, true);
  util::detail::MaterialContainer values(defaults.getValues());
  const int32_t ints[] = {7, 8};
  values.setInts(KEY_I, ints, 2);
  util::Material withInts = util::Material::withOverrides(defaults, values);
  vrd::installDefaultShader(shader);
  vrd::installDefaultValues(withInts);
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_MATERIALS_MATERIALTESTSHADER_H
