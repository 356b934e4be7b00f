//===- tests/core/materials/plugins/MaterialCarrier.h - A material as content ===//
#ifndef VRD_TESTS_CORE_MATERIALS_PLUGINS_MATERIALCARRIER_H
#define VRD_TESTS_CORE_MATERIALS_PLUGINS_MATERIALCARRIER_H

#include "util/Material.h"
#include "vrdx/Content.h"

namespace vrdtest {

/// Hands a util::Material from the test plug-in's decoder to the host. The
/// host knows what the decoder appends and casts statically.
struct MaterialCarrier final : vrdx::Content {
  explicit MaterialCarrier(const util::Material& material) : mMaterial(material) {}
  util::Material mMaterial;
};

/// The definition both sides build: "Cross" with gloss float[2] and tint
/// string[1] added to the default shader.
inline util::Shader makeCrossShader() {
  util::Shader shader = util::Shader::getDefaultShader();
  shader.setName(L"Cross");
  shader.addKey(L"gloss", util::KT_FLOAT, 2);
  shader.addKey(L"tint", util::KT_STRING, 1);
  return shader;
}

/// The material both sides build on it.
inline util::Material makeCrossMaterial() {
  const util::Shader shader = makeCrossShader();
  util::Material material(shader);
  material.setFloatArray(shader.getKeyIndex(L"gloss"), {0.25, 0.5});
  material.setString(shader.getKeyIndex(L"tint"), L"r\u00e9d");
  return material;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_MATERIALS_PLUGINS_MATERIALCARRIER_H
