//===- codecs/gltf/GLTFMaterialReader.cpp - glTF materials as PBR materials ===//
#include "codecs/gltf/GLTFMaterialReader.h"

#include "codecs/common/EncoderUtils.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/DataBackend.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace gltf {

namespace {

// Converts one glTF material into attributes of a material builder and a table naming the uv set
// of each map. readMaterial wraps convert, which writes the core colours, factors and textures and
// then lets the specular-glossiness extension replace the diffuse part. Textures pass through
// resolveTexture, which shares loaded images through context.textures, and their transforms
// through readTextureTransform. Unsupported features only add to context.warnings, while an
// unusable texture throws and ends the conversion, leaving the builder and the table partly
// filled.
constexpr double PI = 3.141592653589793;

const char* const PBR_SHADER = "PlenwickPBRShader";

// Slots of the built-in shader's uv-set numbering.
constexpr size_t COLORMAP_SET = 0;
constexpr size_t NORMALMAP_SET = 5;
constexpr size_t EMISSIVEMAP_SET = 6;
constexpr size_t OCCLUSIONMAP_SET = 7;
constexpr size_t ROUGHNESSMAP_SET = 8;
// The highest index written, so GLTFUVSetTable has to hold at least ten entries.
constexpr size_t METALLICMAP_SET = 9;

void warn(std::wstring& warnings, const char* text) {
  warnings += util::toUTF16FromUTF8(std::string("glTF decoder: ") + text + "\n");
}

// Searching backwards from position 0 can match only at the start, so the rest of a long data URI
// is not scanned.
bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

/// The first two numbers of an array of at least two numbers.
bool readPair(const nlohmann::json& object, const char* name, double& first, double& second) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_array() || found->size() < 2 || !(*found)[0].is_number() ||
      !(*found)[1].is_number())
    return false;
  // Both outputs are written only after every check has passed, so a failed read leaves the
  // caller's defaults in place. Elements after the second are ignored.
  first = (*found)[0].get<double>();
  second = (*found)[1].get<double>();
  return true;
}

/// The values of an array of exactly \p count numbers.
bool readNumbers(const nlohmann::json& object, const char* name, size_t count, std::vector<double>& values) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_array() || found->size() != count)
    return false;
  // Unlike readPair, a failure halfway leaves some numbers in values, so callers may use them only
  // when the result is true.
  values.clear();
  for (const nlohmann::json& value : *found) {
    if (!value.is_number())
      return false;
    values.push_back(value.get<double>());
  }
  return true;
}

// Returns the key under which the image is looked up, or an empty key after logging a warning. The
// index is that of the image, not of the texture.
std::wstring imageKey(const gltfio::Image& image, size_t index, const GLTFMaterialContext& context) {
  if (image.uri.empty()) {
    // An image without a URI must sit in a buffer view and state its type. Image 2 of asset
    // "lamp.glb" then gets the key "lamp.glb/img2".
    if (image.bufferView >= 0 && !image.mimeType.empty())
      return context.assetKey + L"/img" + std::to_wstring(index);
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>("glTF decoder: Image is not correctly specified");
    return std::wstring();
  }
  if (startsWith(image.uri, "data:image/png;base64") || startsWith(image.uri, "data:image/jpeg;base64")) {
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "glTF decoder: Embedded base64-encoded images are not supported");
    return std::wstring();
  }
  // An asset names images beside or below itself only: a scheme, an absolute
  // path or a climb above its folder answers the empty key.
  return common::resolveTextureReference(context.resolveMap, context.assetKey,
                                         vrdx::URIUtils::percentDecode(image.uri));
}

/// Resolves \p info's texture, stores it in \p slots of \p builder and
/// returns its transform; the uv set of \p tableEntries is the transform's
/// texCoord or the info's.
template <typename Store>
GLTFTextureTransform readTextureSlot(const gltfio::TextureInfo& info, GLTFMaterialContext& context,
                                     GLTFUVSetTable& uvSets, std::initializer_list<size_t> tableEntries, Store store) {
  // Comes first because it may throw; the slot's map and uv entries are then still untouched.
  const GLTFTextureRef ref = resolveTexture(info.index, context);
  store(ref);
  const GLTFTextureTransform transform = readTextureTransform(info.extensions);
  // The transform's set wins: with texCoord 0 in the info and 1 in the transform,
  // metallicRoughnessTexture puts 1 into both entries 9 and 8.
  for (size_t entry : tableEntries)
    uvSets[entry] = transform.texCoord ? *transform.texCoord : info.texCoord;
  return transform;
}

void storeArrayItem(vrdx::MaterialBuilder& builder, const wchar_t* key, const GLTFTextureRef& ref) {
  builder.setTextureArrayItem(key, 0, ref.texture, ref.key);
}

void storeColorMap(vrdx::MaterialBuilder& builder, const GLTFTextureRef& ref) {
  storeArrayItem(builder, L"diffuseMap", ref);
  // Only RGBA8 images have their alpha used for opacity, so the same texture is stored a second
  // time. The pointer is not null here, as resolveTexture throws instead of returning an empty
  // texture.
  if (ref.texture->getFormat() == vrdx::Texture::RGBA8)
    storeArrayItem(builder, L"opacityMap", ref);
}

void setAlphaMode(vrdx::MaterialBuilder& builder, const gltfio::Material& material, std::wstring& warnings) {
  const double alpha = material.pbrMetallicRoughness.baseColorFactor[3];
  // Clamps to 0..1, so 1.3 becomes 1 and -0.2 becomes 0. fmax returns the other operand for NaN,
  // which makes that 0 too.
  builder.opacity(std::fmin(std::fmax(alpha, 0.0), 1.0));
  switch (material.alphaMode) {
  case gltfio::Material::AlphaMode::OPAQUE: builder.opacitymap_mode(L"opaque"); break;
  case gltfio::Material::AlphaMode::MASK:
    builder.opacitymap_mode(L"mask");
    builder.opacitymap_cutoff(material.alphaCutoff);
    break;
  case gltfio::Material::AlphaMode::BLEND: builder.opacitymap_mode(L"blend"); break;
  // Reached only by a value outside the three modes; the opacity is set, but no mode is written.
  default: warn(warnings, "Alpha Mode enum value not handled.");
  }
}

// Has to run after the core properties, because its diffuse texture and factor overwrite what the
// base colour stored. The specular values only produce warnings.
void readSpecularGlossiness(vrdx::MaterialBuilder& builder, GLTFUVSetTable& uvSets, const nlohmann::json& extension,
                            GLTFMaterialContext& context) {
  const auto diffuseTexture = extension.find("diffuseTexture");
  if (diffuseTexture != extension.end() && diffuseTexture->is_object()) {
    const auto index = diffuseTexture->find("index");
    if (index != diffuseTexture->end()) {
      // A value that is not a number makes get throw, which readMaterial turns into a warning and
      // a false result.
      const GLTFTextureRef ref = resolveTexture(index->get<int32_t>(), context);
      storeColorMap(builder, ref);
      const auto texCoord = diffuseTexture->find("texCoord");
      // Writes 0 even without a texCoord, since the entry may still hold the set of
      // baseColorTexture, which this texture has just replaced.
      uvSets[COLORMAP_SET] = texCoord != diffuseTexture->end() ? texCoord->get<int32_t>() : 0;
    }
    const auto extensions = diffuseTexture->find("extensions");
    if (extensions != diffuseTexture->end()) {
      // This texture is still raw JSON, so its extensions are wrapped to go through the same
      // reader as those of the core textures.
      const GLTFTextureTransform transform = readTextureTransform(gltfio::RawJson(*extensions));
      if (transform.present)
        builder.setFloatArray(L"colormapTrafo", transform.values);
      if (transform.texCoord)
        uvSets[COLORMAP_SET] = *transform.texCoord;
    }
  }
  std::vector<double> values;
  if (readNumbers(extension, "diffuseFactor", 4, values)) {
    const float linear[3] = {float(values[0]), float(values[1]), float(values[2])};
    // Only the colour is converted; alpha is linear and is appended as it is. [0.5, 0.5, 0.5, 0.8]
    // becomes about [0.73, 0.73, 0.73, 0.8].
    std::vector<double> color = toGamma(linear);
    color.push_back(values[3]);
    builder.diffuseColor(color);
  }
  const auto specularTexture = extension.find("specularGlossinessTexture");
  if (specularTexture != extension.end() && specularTexture->is_object() && specularTexture->contains("index"))
    warn(context.warnings, "specularGlossinessTexture is not supported.");
  if (readNumbers(extension, "specularFactor", 3, values))
    warn(context.warnings, "specularFactor is not supported.");
}

void convert(vrdx::MaterialBuilder& builder, GLTFUVSetTable& uvSets, const gltfio::Material& material,
             GLTFMaterialContext& context) {
  const gltfio::PBRMetallicRoughness& pbr = material.pbrMetallicRoughness;
  builder.name(util::toUTF16FromUTF8(material.name));
  builder.shader(util::toUTF16FromUTF8(PBR_SHADER));
  // Uses the first three of the four base colour values; the alpha goes to setAlphaMode.
  builder.diffuseColor(toGamma(pbr.baseColorFactor.data()));
  setAlphaMode(builder, material, context.warnings);

  // NO_INDEX means the material has no such texture, which is fine. An index that is set but leads
  // to no image throws and gives up the whole material, not just this slot.
  if (pbr.baseColorTexture.index != gltfio::NO_INDEX) {
    const GLTFTextureTransform transform =
        readTextureSlot(pbr.baseColorTexture, context, uvSets, {COLORMAP_SET},
                        [&](const GLTFTextureRef& ref) { storeColorMap(builder, ref); });
    // Written only when the extension was there, so materials without it carry no transform
    // attribute. The other slots follow the same rule.
    if (transform.present)
      builder.setFloatArray(L"colormapTrafo", transform.values);
  }

  builder.metallic(pbr.metallicFactor);
  builder.roughness(pbr.roughnessFactor);
  if (pbr.metallicRoughnessTexture.index != gltfio::NO_INDEX) {
    // glTF packs both quantities into one image, while the builder has a map for each. The
    // texture, the uv set and the transform are therefore all stored twice.
    const GLTFTextureTransform transform =
        readTextureSlot(pbr.metallicRoughnessTexture, context, uvSets, {METALLICMAP_SET, ROUGHNESSMAP_SET},
                        [&](const GLTFTextureRef& ref) {
                          storeArrayItem(builder, L"metallicMap", ref);
                          storeArrayItem(builder, L"roughnessMap", ref);
                        });
    if (transform.present) {
      builder.setFloatArray(L"metallicmapTrafo", transform.values);
      builder.setFloatArray(L"roughnessmapTrafo", transform.values);
    }
  }

  builder.emissiveColor(toGamma(material.emissiveFactor.data()));
  if (material.emissiveTexture.index != gltfio::NO_INDEX) {
    const GLTFTextureTransform transform =
        readTextureSlot(material.emissiveTexture, context, uvSets, {EMISSIVEMAP_SET},
                        [&](const GLTFTextureRef& ref) { storeArrayItem(builder, L"emissiveMap", ref); });
    if (transform.present)
      builder.setFloatArray(L"emissivemapTrafo", transform.values);
  }

  if (material.normalTexture.index != gltfio::NO_INDEX) {
    // The normal map is set as a single texture, unlike the other maps, which are item 0 of a
    // texture array.
    const GLTFTextureTransform transform =
        readTextureSlot(material.normalTexture, context, uvSets, {NORMALMAP_SET},
                        [&](const GLTFTextureRef& ref) { builder.setTexture(L"normalMap", ref.texture, ref.key); });
    // The negated comparison also warns for NaN. The map is used either way, without the scale.
    if (!(material.normalTexture.scale == 1))
      warn(context.warnings, "Normal texture scale is not supported.");
    if (transform.present)
      builder.setFloatArray(L"normalmapTrafo", transform.values);
  }

  if (material.occlusionTexture.index != gltfio::NO_INDEX) {
    const GLTFTextureTransform transform =
        readTextureSlot(material.occlusionTexture, context, uvSets, {OCCLUSIONMAP_SET},
                        [&](const GLTFTextureRef& ref) { storeArrayItem(builder, L"occlusionMap", ref); });
    if (!(material.occlusionTexture.strength == 1))
      warn(context.warnings, "Occlusion texture strength is not supported.");
    if (transform.present)
      builder.setFloatArray(L"occlusionmapTrafo", transform.values);
  }

  builder.setBool(L"doubleSided", material.doubleSided ? 1 : 0);

  if (const nlohmann::json* extensions = material.extensions.get()) {
    // The extensions are free-form JSON, so each level is checked to be an object before it is
    // searched; anything else is skipped without a warning.
    if (extensions->is_object()) {
      const auto found = extensions->find("KHR_materials_pbrSpecularGlossiness");
      if (found != extensions->end() && found->is_object())
        readSpecularGlossiness(builder, uvSets, *found, context);
    }
  }
}

} // namespace

// Raises three linear components to 1/2.2: 0 and 1 stay as they are, 0.5 becomes about 0.73. The
// pointer must lead to at least three floats, none negative, because pow gives NaN for a negative
// base with this exponent.
std::vector<double> toGamma(const float* linear) {
  return {std::pow(double(linear[0]), 0.45454545454545453), std::pow(double(linear[1]), 0.45454545454545453),
          std::pow(double(linear[2]), 0.45454545454545453)};
}

// Fills values with scale u, scale v, offset u, offset v and the rotation in degrees, in that
// order.
GLTFTextureTransform readTextureTransform(const gltfio::RawJson& extensions) {
  GLTFTextureTransform transform;
  const nlohmann::json* object = extensions.get();
  if (object == nullptr || !object->is_object())
    return transform;
  const auto found = object->find("KHR_texture_transform");
  if (found == object->end())
    return transform;
  // Set before the type check, so a malformed extension still counts as present and the caller
  // writes the default values.
  transform.present = true;
  if (!found->is_object())
    return transform;
  std::vector<double>& v = transform.values;
  readPair(*found, "scale", v[0], v[1]);
  readPair(*found, "offset", v[2], v[3]);
  double rotation = 0;
  const auto rotationValue = found->find("rotation");
  if (rotationValue != found->end() && rotationValue->is_number())
    rotation = rotationValue->get<double>();
  const auto texCoord = found->find("texCoord");
  // 1.0 is not an integer here, and numbers beyond 32 bits are dropped. In both cases texCoord
  // stays empty and the texture info's own set applies.
  if (texCoord != found->end() && texCoord->is_number_integer()) {
    const int64_t set = texCoord->get<int64_t>();
    if (set >= INT32_MIN && set <= INT32_MAX)
      transform.texCoord = static_cast<int32_t>(set);
  }
  // glTF gives radians; 1.5708 becomes about 90.
  v[4] = rotation * 180 / PI;
  // Moves the offset from glTF's uv origin at the top of the image to one at the bottom, by
  // putting 1 - v in place of v on both sides of the transform. Scale (2, 2), offset (0.25, 0.5)
  // and no rotation give offset (0.25, -1.5); an identity transform stays at (0, 0).
  v[2] = std::sin(rotation) * v[1] + v[2];
  v[3] = 1 - v[3] - std::cos(rotation) * v[1];
  return transform;
}

// Follows texture to source to image and throws when either index is out of range, so a returned
// reference holds a texture.
GLTFTextureRef resolveTexture(int32_t index, GLTFMaterialContext& context) {
  const gltfio::Document& document = context.document;
  const auto noImage = [&]() {
    return std::runtime_error("glTF decoder: texture " + std::to_string(index) + " has no image");
  };
  if (index < 0 || size_t(index) >= document.textures.size())
    throw noImage();
  const int32_t source = document.textures[size_t(index)].source;
  if (source < 0 || size_t(source) >= document.images.size())
    throw noImage();
  GLTFTextureRef ref;
  ref.key = imageKey(document.images[size_t(source)], size_t(source), context);
  // The cache goes by the resolved URI rather than the key, so different keys that lead to the
  // same file share one texture, while ref.key keeps the key of this image.
  const std::wstring uriText = vrdx::ResolveMap::resolveKeyWithURIFallback(context.resolveMap, ref.key)->wstring();
  const auto cached = context.textures.find(uriText);
  if (cached != context.textures.end()) {
    ref.texture = cached->second;
  } else {
    ref.texture = vrdx::DataBackend::resolveTexture(context.cache, ref.key, context.resolveMap, &context.warnings);
    // Thrown before the texture is stored, so the cache holds no null entries and a hit needs no
    // check.
    if (!ref.texture)
      throw noImage();
    context.textures[uriText] = ref.texture;
  }
  return ref;
}

// Lets no exception out, so one bad material cannot stop the caller. On false, the builder and
// uvSets hold whatever was written before the failure.
bool readMaterial(vrdx::MaterialBuilder& builder, GLTFUVSetTable& uvSets, const gltfio::Material& material,
                  GLTFMaterialContext& context) {
  try {
    convert(builder, uvSets, material, context);
    return true;
  } catch (const std::exception& e) {
    context.warnings += L"glTF decoder: " + util::toUTF16FromUTF8(e.what()) + L"\n";
  } catch (...) {
    context.warnings += L"glTF decoder: unknown exception.\n";
  }
  return false;
}

} // namespace gltf
