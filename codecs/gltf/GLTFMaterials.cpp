//===- codecs/gltf/GLTFMaterials.cpp - Materials as glTF materials ---------===//
#include "codecs/gltf/GLTFMaterials.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/TextureConversions.h"
#include "codecs/common/TextureExport.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace gltf {

namespace {

using TexturePtr = std::shared_ptr<vrdx::Texture>;

const wchar_t* const PBR_SHADER = L"PlenwickPBRShader";
const char* const TEXTURE_TRANSFORM = "KHR_texture_transform";
constexpr double PI = 3.141592653589793;
constexpr common::TextureFormat JPEG = 1;
constexpr common::TextureFormat PNG = 2;

/// The texture a slot exports: the first of its array, when it is valid.
TexturePtr exportedTexture(const std::vector<TexturePtr>& textures) {
  if (textures.empty() || textures.front() == nullptr || !textures.front()->isValid())
    return nullptr;
  return textures.front();
}

bool sameTexture(const TexturePtr& a, const TexturePtr& b) {
  return a != nullptr && b != nullptr &&
         static_cast<const vrdx::ComparableContent&>(*a) == static_cast<const vrdx::ComparableContent&>(*b);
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

bool TextureListOrder::operator()(const TextureList& a, const TextureList& b) const {
  if (a.size() != b.size())
    return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == nullptr || b[i] == nullptr) {
      if ((a[i] == nullptr) != (b[i] == nullptr))
        return a[i] == nullptr;
      continue;
    }
    const vrdx::ComparableContent& x = *a[i];
    const vrdx::ComparableContent& y = *b[i];
    if (x < y)
      return true;
    if (y < x)
      return false;
  }
  return false;
}

MaterialWriter::MaterialWriter(const TextureExport& exporter, TextureIndices& textureIndices,
                               gltfio::Document& document, GLTFExportStats& stats)
    : mExport(exporter), mTextureIndices(textureIndices), mDocument(document), mStats(stats) {}

int32_t MaterialWriter::addMaterial(const vrdx::Material& material) {
  vrd::SimpleOutputCallbacks& callbacks = mExport.target.callbacks;
  gltfio::Material out;
  out.name = util::toUTF8FromUTF16(material.name());
  gltfio::PBRMetallicRoughness& pbr = out.pbrMetallicRoughness;
  const std::array<float, 3> base = linearColor(material.diffuseColor());
  for (size_t c = 0; c < 3; ++c)
    pbr.baseColorFactor[c] = base[c];
  pbr.baseColorFactor[3] = static_cast<float>(material.opacity());
  out.doubleSided = material.doubleSided();
  setAlphaMode(material, out);

  const TexturePtr color = exportedTexture(material.diffuseMap());
  const TexturePtr opacity = exportedTexture(material.opacityMap());
  if (color != nullptr || opacity != nullptr) {
    // A colour map already in the form glTF wants is written as it is; any
    // other pairing is recombined (alpha dropped without an opacity map).
    const bool asItIs =
        color != nullptr && ((color->getFormat() == vrdx::Texture::RGBA8 && sameTexture(color, opacity)) ||
                             (color->getFormat() == vrdx::Texture::RGB8 && opacity == nullptr));
    pbr.baseColorTexture.index = asItIs ? getSingleTexture(color) : getTexture({color, opacity});
    const std::vector<double>& colorTransform = material.getFloatArray(L"colormapTrafo");
    addTextureTransform(colorTransform, pbr.baseColorTexture, mDocument);
    warnTransformationMismatch(colorTransform, material.getFloatArray(L"opacitymapTrafo"), "Color Map", "Opacity Map",
                               callbacks);
  }

  if (const TexturePtr normal = exportedTexture(material.normalMap())) {
    out.normalTexture.index = getSingleTexture(normal);
    addTextureTransform(material.getFloatArray(L"normalmapTrafo"), out.normalTexture, mDocument);
  }

  if (material.shader() != PBR_SHADER) {
    // Other shaders know nothing of emission, metal or occlusion maps.
    pbr.metallicFactor = 0;
    pbr.roughnessFactor = 1;
  } else {
    if (const TexturePtr emissive = exportedTexture(material.emissiveMap())) {
      out.emissiveTexture.index = getSingleTexture(emissive);
      addTextureTransform(material.getFloatArray(L"emissivemapTrafo"), out.emissiveTexture, mDocument);
    }
    out.emissiveFactor = linearColor(material.emissiveColor());
    pbr.metallicFactor = static_cast<float>(material.metallic());
    pbr.roughnessFactor = static_cast<float>(material.roughness());
    const TexturePtr metallic = exportedTexture(material.metallicMap());
    const TexturePtr roughness = exportedTexture(material.roughnessMap());
    const TexturePtr occlusion = exportedTexture(material.occlusionMap());
    const bool metallicUsed = pbr.metallicFactor != 0 && metallic != nullptr;
    const bool roughnessUsed = pbr.roughnessFactor != 0 && roughness != nullptr;
    if (metallicUsed || roughnessUsed) {
      int32_t index = gltfio::NO_INDEX;
      if (metallic != nullptr && (sameTexture(roughness, metallic) || pbr.roughnessFactor == 0)) {
        index = getSingleTexture(metallic);
      } else if (roughness != nullptr && pbr.metallicFactor == 0) {
        index = getSingleTexture(roughness);
      } else {
        // The occlusion shares the packed image only when it needs no resampling.
        const common::TextureSetInfo size = common::makeTextureSetInfo({metallic, roughness}, L"");
        if (occlusion != nullptr && occlusion->getWidth() == size.width && occlusion->getHeight() == size.height) {
          index = getTexture({occlusion, roughness, metallic});
          out.occlusionTexture.index = index;
        } else {
          index = getTexture({nullptr, roughness, metallic});
        }
      }
      pbr.metallicRoughnessTexture.index = index;
      const std::vector<double>& metallicTransform = material.getFloatArray(L"metallicmapTrafo");
      addTextureTransform(metallicTransform, pbr.metallicRoughnessTexture, mDocument);
      warnTransformationMismatch(metallicTransform, material.getFloatArray(L"roughnessmapTrafo"), "Metallic Map",
                                 "Roughness Map", callbacks);
    }
    if (occlusion != nullptr && out.occlusionTexture.index == gltfio::NO_INDEX) {
      out.occlusionTexture.index = getSingleTexture(occlusion);
      addTextureTransform(material.getFloatArray(L"occlusionmapTrafo"), out.occlusionTexture, mDocument);
    }
  }

  const int32_t slots[5] = {pbr.baseColorTexture.index, pbr.metallicRoughnessTexture.index, out.normalTexture.index,
                            out.emissiveTexture.index, out.occlusionTexture.index};
  mDocument.materials.push_back(std::move(out));
  mStats.addMaterial(material.name());
  for (size_t slot = 0; slot < 5; ++slot)
    mStats.setTextureName(TEXTURE_SLOTS[slot], imageNameOf(slots[slot]));
  return static_cast<int32_t>(mDocument.materials.size() - 1);
}

int32_t MaterialWriter::getTexture(const TextureList& list) {
  const auto found = mTextureIndices.find(list);
  if (found != mTextureIndices.end())
    return found->second;
  TexturePtr image;
  if (list.size() == 1) {
    image = list[0];
  } else if (list.size() == 2) {
    common::TextureSetInfo spec = common::makeTextureSetInfo(list, mExport.baseName);
    image = common::combineDiffuseOpacity(spec, list[0], list[1]);
  } else if (list.size() == 3) {
    common::TextureSetInfo spec = common::makeTextureSetInfo(list, mExport.baseName);
    image = common::combineOcclusionRoughnessMetallic(spec, list[0], list[1], list[2]);
  } else {
    throw std::invalid_argument("glTF encoder: a texture is made of one to three maps");
  }
  const GLTFImageData data = encodeImage(image, mExport.namePreparator, mExport.textureNamespace);
  gltfio::Texture texture;
  texture.source = addImage(mExport.target, mDocument, data, mExport.glb);
  mDocument.textures.push_back(texture);
  const int32_t index = static_cast<int32_t>(mDocument.textures.size() - 1);
  mTextureIndices.emplace(list, index);
  return index;
}

int32_t MaterialWriter::getSingleTexture(const std::shared_ptr<vrdx::Texture>& texture) {
  return getTexture({texture});
}

std::wstring MaterialWriter::imageNameOf(int32_t texture) const {
  if (texture == gltfio::NO_INDEX)
    return std::wstring();
  const int32_t image = mDocument.textures.at(size_t(texture)).source;
  return util::toUTF16FromUTF8(mDocument.images.at(size_t(image)).name);
}

GLTFImageData encodeImage(const std::shared_ptr<vrdx::Texture>& texture, const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& textureNamespace) {
  if (texture == nullptr || !texture->isValid())
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_VALUE);
  // The name decides first: a ".png" stays PNG whatever its pixels.
  common::TextureFormat format = PNG;
  const std::shared_ptr<vrdx::URI> uri = texture->getURI();
  const bool pngName = uri != nullptr && uri->getExtension() == L".png";
  if (!pngName && (texture->getFormat() == vrdx::Texture::RGB8 || texture->getFormat() == vrdx::Texture::GREY8))
    format = JPEG;
  GLTFImageData out;
  out.mimeType = format == JPEG ? "image/jpeg" : "image/png";
  const vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(
      vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_NATIVE));
  out.fileName = common::writeTexture(texture, memory.get(), namePreparator, textureNamespace, L"", 0, format);
  size_t size = 0;
  const uint8_t* bytes = memory->getNumBlocks() > 0 ? memory->getBlock(0, &size) : nullptr;
  // An encoder that wrote nothing would leave an image without data.
  if (bytes == nullptr || size == 0)
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED);
  out.bytes.assign(bytes, bytes + size);
  return out;
}

void addTextureTransform(const std::vector<double>& values, gltfio::TextureInfo& info, gltfio::Document& document) {
  static const double IDENTITY[5] = {1, 1, 0, 0, 0};
  if (values.size() != 5)
    return;
  bool identity = true;
  for (size_t i = 0; i < 5; ++i)
    identity = identity && values[i] == IDENTITY[i];
  if (identity)
    return;
  const double su = values[0], sv = values[1], tu = values[2], tv = values[3];
  const double a = values[4] * PI / 180;
  const double written[5] = {tu - std::sin(a) * sv, -tv - std::cos(a) * sv, a, su, sv};
  // JSON has no NaN or infinity: such a transform would make the file invalid.
  if (!std::all_of(std::begin(written), std::end(written), [](double v) { return std::isfinite(v); })) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "glTF encoder: texture transform with a value that is not finite, not written");
    return;
  }
  if (std::find(document.extensionsUsed.begin(), document.extensionsUsed.end(), TEXTURE_TRANSFORM) ==
      document.extensionsUsed.end())
    document.extensionsUsed.emplace_back(TEXTURE_TRANSFORM);
  nlohmann::json extensions = info.extensions.empty() ? nlohmann::json::object() : *info.extensions.get();
  extensions[TEXTURE_TRANSFORM] = {
      {"offset", {written[0], written[1]}}, {"rotation", written[2]}, {"scale", {written[3], written[4]}}};
  info.extensions = gltfio::RawJson(std::move(extensions));
}

void warnTransformationMismatch(const std::vector<double>& first, const std::vector<double>& second,
                                const std::string& firstLabel, const std::string& secondLabel,
                                vrd::SimpleOutputCallbacks& callbacks) {
  const size_t common = std::min(first.size(), second.size());
  size_t i = 0;
  while (i < common && first[i] == second[i])
    ++i;
  if (i == first.size())
    return;
  const std::string message = "The texture transformation for the " + firstLabel + " and " + secondLabel +
                              " don't match. The transformation for the " + firstLabel +
                              " has precedence and was exported for both.";
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  (void)builder->setString(L"Transformation mismatch warning", util::toUTF16FromUTF8(message).c_str());
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
  (void)callbacks.logStats(0, nullptr, 0, vrd::CT_GEOMETRY, map.get());
}

bool hasTexture(const gltfio::Material& material) {
  return material.pbrMetallicRoughness.baseColorTexture.index != gltfio::NO_INDEX ||
         material.pbrMetallicRoughness.metallicRoughnessTexture.index != gltfio::NO_INDEX ||
         material.normalTexture.index != gltfio::NO_INDEX || material.occlusionTexture.index != gltfio::NO_INDEX ||
         material.emissiveTexture.index != gltfio::NO_INDEX;
}

} // namespace gltf
