//===- codecs/gltf/GLTFMaterials.cpp - Materials as glTF materials ---------===//
#include "codecs/gltf/GLTFMaterials.h"

#include "codecs/common/MaterialTextures.h"

#include "util/StringConversion.h"
#include "vrdx/Material.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace gltf {

namespace {

const wchar_t* const PBR_SHADER = L"PlenwickPBRShader";

bool hasTextureIn(const std::vector<std::shared_ptr<vrdx::Texture>>& textures) {
  return !textures.empty() && textures.front() != nullptr && textures.front()->isValid();
}

/// The first three values with the 2.2 power; missing ones read as 0.
std::array<float, 3> linearColor(const std::vector<double>& color) {
  std::array<float, 3> out = {0, 0, 0};
  for (size_t c = 0; c < 3 && c < color.size(); ++c)
    out[c] = static_cast<float>(std::pow(color[c], 2.2));
  return out;
}

void setAlphaMode(const vrdx::Material& material, gltfio::Material& out) {
  // The material's own mode first; a mode it only inherits is classified.
  const std::optional<std::wstring> own = common::findOpacityMapModeString(material);
  const std::wstring mode = own ? *own : common::getOpacityMapMode(material);
  if (mode == L"opaque") {
    out.alphaMode = gltfio::Material::AlphaMode::OPAQUE;
  } else if (mode == L"blend") {
    out.alphaMode = gltfio::Material::AlphaMode::BLEND;
  } else {
    out.alphaMode = gltfio::Material::AlphaMode::MASK;
    out.alphaCutoff = static_cast<float>(material.opacitymap_cutoff());
  }
}

} // namespace

int32_t addMaterial(const vrdx::Material& material, gltfio::Document& document, GLTFExportStats& stats) {
  // The texture slots come with the texture export; until then a material
  // that needs one is refused rather than written without it.
  const bool pbr = material.shader() == PBR_SHADER;
  if (hasTextureIn(material.diffuseMap()) || hasTextureIn(material.opacityMap()) ||
      hasTextureIn(material.normalMap()) ||
      (pbr && (hasTextureIn(material.emissiveMap()) || hasTextureIn(material.metallicMap()) ||
               hasTextureIn(material.roughnessMap()) || hasTextureIn(material.occlusionMap()))))
    throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: GLTFEncoder::getTexture");
  gltfio::Material out;
  out.name = util::toUTF8FromUTF16(material.name());
  const std::array<float, 3> base = linearColor(material.diffuseColor());
  for (size_t c = 0; c < 3; ++c)
    out.pbrMetallicRoughness.baseColorFactor[c] = base[c];
  out.pbrMetallicRoughness.baseColorFactor[3] = static_cast<float>(material.opacity());
  out.doubleSided = material.doubleSided();
  setAlphaMode(material, out);
  if (pbr) {
    out.emissiveFactor = linearColor(material.emissiveColor());
    out.pbrMetallicRoughness.metallicFactor = static_cast<float>(material.metallic());
    out.pbrMetallicRoughness.roughnessFactor = static_cast<float>(material.roughness());
  } else {
    out.pbrMetallicRoughness.metallicFactor = 0;
    out.pbrMetallicRoughness.roughnessFactor = 1;
  }
  document.materials.push_back(std::move(out));
  stats.addMaterial(material.name());
  for (const wchar_t* slot : TEXTURE_SLOTS)
    stats.setTextureName(slot, L"");
  return static_cast<int32_t>(document.materials.size() - 1);
}

} // namespace gltf
