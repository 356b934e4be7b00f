//===- codecs/fbx/FBXSurfaceMaterialConversion.cpp - FBX materials as vrdx materials ===//
#include "codecs/fbx/FBXSurfaceMaterialConversion.h"

#include "codecs/fbx/FBXTextureReference.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/DataBackend.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <cmath>
#include <exception>

namespace fbx {

namespace {

/// Colours are stored linear; materials hold them gamma corrected.
constexpr double GAMMA = 1.0 / 2.2;

using Textures = std::vector<const fbxio::Texture*>;
using MapSetter = void (vrdx::MaterialBuilder::*)(const std::vector<std::shared_ptr<vrdx::Texture>>&,
                                                  const std::vector<std::wstring>&);

/// A property counts as present when the material's own properties or its
/// type's template hold it, as readers of the format take the template for
/// what a material leaves out.
bool hasProperty(const fbxio::Material& material, const char* name) {
  return material.properties.find(name) != nullptr;
}

/// The file textures connected to \p property with a relative file name:
/// the direct ones in connection order, then those inside the first layered
/// texture (further layered textures are ignored).
void collectTextures(const fbxio::Scene& scene, const fbxio::Material& material, const std::string& property,
                     Textures& textures) {
  // Kept aside until the loop ends, so its sources follow the directly connected textures whatever
  // the connection order was.
  const fbxio::LayeredTexture* layered = nullptr;
  for (const fbxio::TextureSlot& slot : material.textures) {
    if (slot.property != property)
      continue;
    if (const fbxio::Texture* texture = scene.texture(slot.texture)) {
      if (!texture->relativeFileName.empty())
        textures.push_back(texture);
    } else if (layered == nullptr) {
      // Reached for ids that are not file textures. An id that is no layered texture either leaves
      // this null, and the next slot may still supply one.
      layered = scene.layeredTexture(slot.texture);
    }
  }
  if (layered != nullptr)
    for (fbxio::ObjectId source : layered->sources)
      if (const fbxio::Texture* texture = scene.texture(source))
        if (!texture->relativeFileName.empty())
          textures.push_back(texture);
}

// Returns the colour scaled by its factor and appends the property's textures. A colour of (0.8,
// 0.4, 0.2) with factor 0.5 gives (0.4, 0.2, 0.1). A missing colour reads as black but still
// yields its textures, and its factor is not looked at.
fbxio::Vec3 readColorProperty(const MaterialConversionContext& c, const char* colorName, const char* factorName,
                              Textures& textures) {
  if (!hasProperty(c.material, colorName)) {
    // A texture can only be connected to a property the material has: the
    // writer left out its value (class default), not the property.
    collectTextures(c.scene, c.material, colorName, textures);
    return {0, 0, 0};
  }
  fbxio::Vec3 color = c.material.properties.vector(colorName, {0, 0, 0});
  if (factorName != nullptr && hasProperty(c.material, factorName)) {
    const double factor = c.material.properties.number(factorName, 1.0);
    if (factor != 1.0)
      for (double& component : color)
        component *= factor;
  }
  collectTextures(c.scene, c.material, colorName, textures);
  return color;
}

void addWarnings(MaterialConversionContext& c, const std::wstring& warnings) {
  if (warnings.empty())
    return;
  c.warnings.push_back(warnings);
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("%s") % util::toUTF8FromUTF16(warnings);
}

std::shared_ptr<vrdx::Texture> resolveEmbeddedTexture(MaterialConversionContext& c, const std::string& name,
                                                      std::wstring& key) {
  // The key is handed back through the parameter before resolving starts, so a caller that catches
  // a failure can name it.
  key = vrdx::ResolveMap::anchorEmbeddedKey(c.key, util::toUTF16FromUTF8(name));
  std::wstring warnings;
  std::shared_ptr<vrdx::Texture> texture = vrdx::DataBackend::resolveTexture(c.cache, key, c.resolveMap, &warnings);
  addWarnings(c, warnings);
  return texture;
}

// Tries the reference as written, if it is contained in the asset's space, and then the bare file
// name. Only the first attempt's standard exceptions are swallowed; a failure of the second one
// reaches convertTexture. On return, key holds the key of the last attempt.
std::shared_ptr<vrdx::Texture> resolveExternalTexture(MaterialConversionContext& c, const std::string& relativeName,
                                                      std::wstring& key) {
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("    Converting texture with path %s.") % relativeName;
  const std::wstring reference = util::toUTF16FromUTF8(relativeName);
  std::wstring warnings;
  std::shared_ptr<vrdx::Texture> texture;
  bool resolved = false;
  if (isContainedReference(c.key, reference)) {
    key = vrdx::ResolveMap::anchorRelativeKey(c.resolveMap, c.key, reference);
    try {
      texture = vrdx::DataBackend::resolveTexture(c.cache, key, c.resolveMap, &warnings);
      resolved = true;
    } catch (const std::exception&) {
    }
  } else {
    // A reference that leaves the asset's space is never opened; only its
    // bare file name beside the asset is tried below.
    key = reference;
    const std::string text = "Texture reference '" + relativeName + "' leaves the asset's folder and is not opened";
    c.warnings.push_back(util::toUTF16FromUTF8(text));
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("%s") % text;
  }
  if (!resolved) {
    // The file name alone, decoded, beside the asset: moved or re-encoded
    // folders still find their textures.
    const std::wstring decoded = util::toUTF16FromUTF8(vrdx::URIUtils::percentDecode(util::toUTF8FromUTF16(key)));
    const size_t slash = decoded.find_last_of(L"/\\");
    key = slash == std::wstring::npos ? decoded : decoded.substr(slash + 1);
    // rfind at position 0 is a prefix test: a name that already starts with "fbx:" is used as it
    // stands, and others are anchored to the asset.
    if (key.rfind(L"fbx:", 0) != 0)
      key = vrdx::ResolveMap::anchorRelativeKey(c.resolveMap, c.key, key);
    // Drops what the first attempt reported, so the warnings passed on belong to the lookup that
    // supplied the texture.
    warnings.clear();
    texture = vrdx::DataBackend::resolveTexture(c.cache, key, c.resolveMap, &warnings);
  }
  addWarnings(c, warnings);
  return texture;
}

std::shared_ptr<vrdx::Texture> convertTexture(MaterialConversionContext& c, const fbxio::Texture& texture,
                                              std::wstring& key) {
  try {
    // Embedded media are matched by the texture's full file name, while external ones are looked
    // up by the relative name.
    if (c.embeddedNames.count(texture.fileName) > 0)
      return resolveEmbeddedTexture(c, texture.fileName, key);
    return resolveExternalTexture(c, texture.relativeFileName, key);
  } catch (...) {
    const std::string text = "Failed to resolve texture with key '" + util::toUTF8FromUTF16(key) + "'";
    c.warnings.push_back(util::toUTF16FromUTF8(text));
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("%s") % text;
    // The warning is recorded here, where the key is known; the rethrow tells convertTextures to
    // give up the whole channel.
    throw;
  }
}

// Sets a channel's maps all together or not at all. Textures and keys are parallel lists, and one
// failed texture discards those already converted for the channel, while the material itself goes
// on.
void convertTextures(MaterialConversionContext& c, vrdx::MaterialBuilder& builder, const Textures& textures,
                     MapSetter setter) {
  if (textures.empty())
    return;
  std::vector<std::shared_ptr<vrdx::Texture>> converted(textures.size());
  std::vector<std::wstring> keys(textures.size());
  try {
    for (size_t i = 0; i < textures.size(); ++i)
      converted[i] = convertTexture(c, *textures[i], keys[i]);
  } catch (...) {
    // The failing texture has left its warning: the channel gets no maps.
    return;
  }
  (builder.*setter)(converted, keys);
}

void reportMaterialError(MaterialConversionContext& c, const std::string& error) {
  const std::wstring description =
      util::toUTF16FromUTF8(c.material.name) + L" (id: " + std::to_wstring(c.material.id) + L")";
  // Exception texts are read in the system's narrow encoding, unlike the material name, which is
  // UTF-8.
  const std::wstring text = util::toUTF16FromOSNarrow(error);
  c.warnings.push_back(L"An error occurred converting effect '" + description + L"': " + text);
  vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("FBX decoder: An error occurred converting '%s': '%s'") %
      util::toUTF8FromUTF16(description) % util::toUTF8FromUTF16(text);
}

// One row of the colour table in convertMaterial. A null setMap means that the channel takes a
// colour but no maps.
struct Channel {
  const char* color;
  const char* factor;
  void (vrdx::MaterialBuilder::*setColor)(const std::vector<double>&);
  MapSetter setMap;
};

} // namespace

std::shared_ptr<vrdx::Material> convertMaterial(MaterialConversionContext& c) {
  vrdx::MaterialBuilder builder;
  try {
    // Called inside the try block, so a throwing hook ends like any other conversion failure: a
    // warning and a null result.
    if (c.hook)
      c.hook(c.material);
    const Channel channels[] = {
        {"AmbientColor", "AmbientFactor", &vrdx::MaterialBuilder::ambientColor, nullptr},
        {"DiffuseColor", "DiffuseFactor", &vrdx::MaterialBuilder::diffuseColor, &vrdx::MaterialBuilder::diffuseMap},
        {"SpecularColor", "SpecularFactor", &vrdx::MaterialBuilder::specularColor,
         &vrdx::MaterialBuilder::specularMap}};
    for (const Channel& channel : channels) {
      Textures textures;
      // Factors apply to the linear value, before the gamma step: a linear 0.5 is stored as about
      // 0.73, while 0 and 1 stay as they are.
      const fbxio::Vec3 color = readColorProperty(c, channel.color, channel.factor, textures);
      (builder.*channel.setColor)(
          {std::pow(color[0], GAMMA), std::pow(color[1], GAMMA), std::pow(color[2], GAMMA)});
      if (channel.setMap != nullptr)
        convertTextures(c, builder, textures, channel.setMap);
    }
    // Without the property the builder keeps its own default instead of being set to 0.
    if (hasProperty(c.material, "ShininessExponent"))
      builder.shininess(c.material.properties.number("ShininessExponent", 0));
    Textures unused;
    const fbxio::Vec3 reflection = readColorProperty(c, "ReflectionColor", "ReflectionFactor", unused);
    // Three components become one number by averaging: (0.3, 0.6, 0.9) gives 0.6. Textures on the
    // reflection colour are collected but not used.
    builder.reflectivity((reflection[0] + reflection[1] + reflection[2]) / 3);
    Textures opacityMaps;
    const fbxio::Vec3 transparency = readColorProperty(c, "TransparentColor", "TransparencyFactor", opacityMaps);
    // Opacity is the complement of the averaged transparency: white with factor 0.25 gives 0.75. A
    // missing TransparentColor reads as black, which makes the material fully opaque.
    builder.opacity(1 - (transparency[0] + transparency[1] + transparency[2]) / 3);
    convertTextures(c, builder, opacityMaps, &vrdx::MaterialBuilder::opacityMap);
    // Only the textures matter here; the vector value of the property is discarded.
    Textures normalMaps;
    (void)readColorProperty(c, "NormalMap", nullptr, normalMaps);
    convertTextures(c, builder, normalMaps, &vrdx::MaterialBuilder::normalMap);
  } catch (const std::exception& e) {
    reportMaterialError(c, e.what());
    return nullptr;
  } catch (...) {
    reportMaterialError(c, "unknown error");
    return nullptr;
  }
  if (!c.material.name.empty())
    builder.name(util::toUTF16FromUTF8(c.material.name));
  std::wstring warnings;
  std::shared_ptr<vrdx::Material> material = builder.createSharedAndReset(&warnings);
  // Builder warnings join the decode's list without a log line, unlike those that pass through
  // addWarnings.
  if (!warnings.empty())
    c.warnings.push_back(warnings);
  return material;
}

} // namespace fbx
