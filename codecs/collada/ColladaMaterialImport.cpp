//===- codecs/collada/ColladaMaterialImport.cpp - Effects to materials ----===//
#include "codecs/collada/ColladaMaterialImport.h"

#include "codecs/common/EncoderUtils.h"

#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URIUtils.h"

// The loader's headers use std::cerr without including <iostream>.
#include <iostream>

#include <COLLADAFWEffect.h>
#include <COLLADAFWEffectCommon.h>
#include <COLLADAFWImage.h>
#include <COLLADAFWMaterial.h>
#include <COLLADAFWSampler.h>
#include <COLLADAFWTexture.h>

#include <charconv>
#include <stdexcept>
#include <unordered_map>

namespace collada {

namespace {

using Warning = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;

// Texture types of an effect and the uv sets they fill.
constexpr int DIFFUSE_TEXTURE = 0;
constexpr int SPECULAR_TEXTURE = 1;
constexpr int TRANSPARENT_TEXTURE = 2;

// Each texture type gets a uv set of its own, so one texture-coordinate input can feed several
// sets of a mesh. The default branch covers the diffuse type, which goes to set 0.
uint32_t uvSetOfTextureType(int type) {
  switch (type) {
  case SPECULAR_TEXTURE: return 3;
  case TRANSPARENT_TEXTURE: return 4;
  default: return 0;
  }
}

std::wstring wide(const std::string& utf8) {
  return util::toUTF16FromUTF8(utf8);
}

/// "%f": six decimals in the classic locale.
std::wstring fixed6(double value) {
  // 512 characters hold any double in this form: the largest has 309 integer digits, and sign,
  // point and six decimals bring that to 317. The result of to_chars therefore needs no error
  // check.
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

std::vector<double> rgba(const COLLADAFW::Color& color) {
  return {color.getRed(), color.getGreen(), color.getBlue(), color.getAlpha()};
}

// Works for any loader object with getName and getUniqueId; here materials and effects. The id
// keeps objects with equal or empty names apart in the messages.
template <typename Object> std::wstring labelOf(const Object& object) {
  return wide(object.getName()) + L" (id: " + wide(object.getUniqueId().toAscii()) + L")";
}

} // namespace

// Holds the effect by plain pointer and doesn't own it: the loader's object has to stay alive
// until processEffect has read it. The builder is null until then, which assignMaterials checks
// for.
struct ColladaMaterialImport::EffectEntry {
  const COLLADAFW::Effect* effect = nullptr;
  std::unique_ptr<vrdx::MaterialBuilder> builder;
  std::map<int, std::string> textures; ///< texture type -> texcoord semantic
};

// Copies just the two values assignMaterials needs, so nothing refers to the loader's material
// after the callback.
struct ColladaMaterialImport::MaterialEntry {
  COLLADAFW::UniqueId effect;
  std::string name;
};

// Unlike an effect, an image is copied whole, and its URI can be read later without the loader's
// object.
struct ColladaMaterialImport::ImageEntry {
  COLLADAFW::Image image;
};

// The resolve map and the cache are kept as plain pointers and not deleted here, so they must
// outlive this object. Both callbacks are called without a check and must not be empty.
ColladaMaterialImport::ColladaMaterialImport(const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                                             vrd::Cache* cache, std::function<void(const std::wstring&)> warn,
                                             std::function<void(const std::wstring&)> warnOnce)
    : mKey(key), mResolveMap(resolveMap), mCache(cache), mWarn(std::move(warn)), mWarnOnce(std::move(warnOnce)) {}

// Defined here because the entry types are complete only in this file, and the unique_ptr maps
// need complete types to delete their entries.
ColladaMaterialImport::~ColladaMaterialImport() = default;

void ColladaMaterialImport::storeMaterial(const COLLADAFW::Material& material) {
  const std::wstring label = labelOf(material);
  try {
    if (mMaterials.count(material.getUniqueId()) == 0)
      mMaterials.emplace(material.getUniqueId(),
                         std::make_unique<MaterialEntry>(MaterialEntry{material.getInstantiatedEffect(), material.getName()}));
  } catch (const std::exception& error) {
    mWarn(L"caught exception while processing material '" + label + L"': " + wide(error.what()));
    Warning("collada decoder: caught exception while processing material: '%ls': '%ls'") % label % error.what();
  } catch (...) {
    mWarn(L"caught unknown exception while processing material: " + label);
    Warning("collada decoder: caught unknown exception while processing material: %ls") % label;
  }
}

void ColladaMaterialImport::storeEffect(const COLLADAFW::Effect& effect) {
  if (mEffects.count(effect.getUniqueId()) == 0) {
    auto entry = std::make_unique<EffectEntry>();
    entry->effect = &effect;
    mEffects.emplace(effect.getUniqueId(), std::move(entry));
  }
}

void ColladaMaterialImport::storeImage(const COLLADAFW::Image& image) {
  // An invalid URI is only reported. The image is stored all the same, so a sampler that refers to
  // it still finds its id, and the outcome is decided when the path is resolved.
  if (!image.getImageURI().isValid())
    mWarn(L"COLLADA Reader: detected invalid image entry '" + wide(image.getName()) + L"'");
  if (mImages.count(image.getUniqueId()) == 0)
    mImages.emplace(image.getUniqueId(), std::make_unique<ImageEntry>(ImageEntry{image}));
}

// Has to run after the effects and images are stored, because textures are looked up in mImages,
// and before assignMaterials, which gives the fallback to groups whose effect has no builder yet.
void ColladaMaterialImport::processEffects(bool transparentZeroIsOpaque) {
  for (auto& [id, entry] : mEffects)
    processEffect(*entry, transparentZeroIsOpaque);
}

void ColladaMaterialImport::processEffect(EffectEntry& entry, bool transparentZeroIsOpaque) {
  // Created before anything can fail, so even a rejected effect leaves a builder. assignMaterials
  // then makes a material from whatever was set, not from the fallback.
  entry.builder = std::make_unique<vrdx::MaterialBuilder>();
  const COLLADAFW::Effect& effect = *entry.effect;
  const std::wstring label = labelOf(effect);
  const COLLADAFW::CommonEffectPointerArray& profiles = effect.getCommonEffects();
  // The code below and resolveEffectTexture both take element 0 without a check of their own, so
  // they depend on this one.
  if (profiles.getCount() != 1) {
    const std::wstring text = L"error while processing effect '" + label + L"': illegal number of effects.";
    mWarn(text);
    Warning("%ls") % text;
    return;
  }
  entry.textures.clear();
  vrdx::MaterialBuilder& b = *entry.builder;
  // A failure ends the effect at that point but keeps what was set before. With a broken specular
  // texture, diffuse and ambient stay, while shininess, reflectivity and opacity are never read.
  try {
    const COLLADAFW::EffectCommon& common = *profiles[0];
    // The semantic is recorded only after the reference has resolved, since a throw leaves the
    // lambda first. A texture that failed to resolve thus adds no uv coordinates in
    // assignMaterials.
    const auto texture = [&](const COLLADAFW::ColorOrTexture& value, int type) {
      const ResolvedTexture resolved = resolveEffectTexture(value.getTexture(), effect);
      entry.textures[type] = value.getTexture().getTexcoord();
      return resolved;
    };
    const COLLADAFW::ColorOrTexture& diffuse = common.getDiffuse();
    if (diffuse.isColor()) {
      b.diffuseColor(rgba(diffuse.getColor()));
    } else if (diffuse.isTexture()) {
      const ResolvedTexture t = texture(diffuse, DIFFUSE_TEXTURE);
      b.diffuseMap({t.texture}, {t.key});
    }
    // Only an ambient color is taken over; an ambient texture is passed over without a warning.
    if (common.getAmbient().isColor())
      b.ambientColor(rgba(common.getAmbient().getColor()));
    const COLLADAFW::ColorOrTexture& specular = common.getSpecular();
    if (specular.isColor()) {
      b.specularColor(rgba(specular.getColor()));
    } else if (specular.isTexture()) {
      const ResolvedTexture t = texture(specular, SPECULAR_TEXTURE);
      b.specularMap({t.texture}, {t.key});
    }
    // Accepts 0 to 128 inclusive and otherwise leaves the builder's value alone. -1 is skipped
    // silently, while 200 gives "ignored invalid shininess value 200.000000". NaN fails both range
    // comparisons and is warned about too.
    const auto bounded = [&](const COLLADAFW::FloatOrParam& value, const wchar_t* what, void (vrdx::MaterialBuilder::*set)(double)) {
      if (value.getType() == COLLADAFW::FloatOrParam::PARAM) {
        mWarn(std::wstring(L"COLLADA Reader: ") + what + L" as parameter is not supported.");
        return;
      }
      const float x = value.getFloatValue();
      if (x >= 0.0f && x <= 128.0f)
        (b.*set)(x);
      else if (x != -1.0f)
        mWarn(std::wstring(L"COLLADA Reader: ignored invalid ") + what + L" value " + fixed6(x));
    };
    bounded(common.getShininess(), L"shininess", &vrdx::MaterialBuilder::shininess);
    bounded(common.getReflectivity(), L"reflectivity", &vrdx::MaterialBuilder::reflectivity);
    const COLLADAFW::ColorOrTexture& transparent = common.getOpacity();
    if (transparent.isColor()) {
      // Only alpha counts; red, green and blue of the transparent color are not used. With
      // transparentZeroIsOpaque, exactly 0 becomes 1, while 0.25 stays 0.25.
      double x = transparent.getColor().getAlpha();
      if (x >= 0.0 && x <= 1.0) {
        if (x == 0.0 && transparentZeroIsOpaque)
          x = 1.0;
        b.opacity(x);
      } else {
        mWarn(L"COLLADA Reader: ignored invalid opacity value " + fixed6(x));
      }
    } else if (transparent.isTexture()) {
      const ResolvedTexture t = texture(transparent, TRANSPARENT_TEXTURE);
      b.opacityMap({t.texture}, {t.key});
    }
  } catch (const std::exception& error) {
    mWarn(L"caught exception while processing effect '" + label + L"': " + wide(error.what()));
    Warning("collada decoder: caught exception while processing effect: '%ls': '%ls'") % label % error.what();
  } catch (...) {
    mWarn(L"caught unknown exception while processing effect: " + label);
    Warning("collada decoder: caught unknown exception while processing effect: %ls") % label;
  }
}

std::shared_ptr<vrdx::Texture> ColladaMaterialImport::resolveKey(const std::wstring& key) {
  std::wstring messages;
  // Messages are passed on only when the call returns. If it throws, they are dropped and the
  // exception alone tells the caller what happened.
  std::shared_ptr<vrdx::Texture> texture = vrdx::DataBackend::resolveTexture(mCache, key, mResolveMap, &messages);
  if (!messages.empty())
    mWarn(messages);
  return texture;
}

// Follows sampler index, sampler, image id and URI text to a key. Each broken link throws, and
// processEffect turns the exception into a warning.
ColladaMaterialImport::ResolvedTexture ColladaMaterialImport::resolveEffectTexture(const COLLADAFW::Texture& texture,
                                                                                   const COLLADAFW::Effect& effect) {
  const COLLADAFW::SamplerPointerArray& samplers = effect.getCommonEffects()[0]->getSamplerPointerArray();
  const size_t index = texture.getSamplerId();
  if (index >= samplers.getCount())
    throw std::out_of_range("samplerID is out of range, COLLADA structure is invalid");
  const COLLADAFW::Sampler* sampler = samplers[index];
  if (sampler == nullptr)
    throw std::invalid_argument("invalid sampler");
  const auto image = mImages.find(sampler->getSourceImage());
  if (image == mImages.end())
    throw std::invalid_argument("image id not found in image library");
  // The text as the document wrote it: the loader's resolved form is anchored
  // at the document already.
  const std::string path = vrdx::URIUtils::percentDecode(image->second->image.getImageURI().originalStr());

  // References stay inside the asset's space: a refused one is tried by its
  // file name alone, beside the asset.
  const std::wstring first = common::resolveTextureReference(mResolveMap, mKey, path);
  // An empty key means the reference was refused, so the full path is not tried at all.
  if (!first.empty()) {
    try {
      return {resolveKey(first), first};
    } catch (const std::exception&) {
      // tried once more by the file name below
    }
  }
  const std::wstring second = common::resolveTextureFileName(mResolveMap, mKey, path);
  if (second.empty())
    throw std::invalid_argument("invalid texture reference '" + path + "'");
  // Resolved before the warning is given, so the message claims a replacement only if it could be
  // loaded. A throw here is not caught and reaches processEffect.
  ResolvedTexture resolved{resolveKey(second), second};
  mWarn(L"Could not resolve texture '" + (first.empty() ? wide(path) : first) + L"' - using '" + second +
        L"' instead.\n");
  return resolved;
}

// Every path through the group loops adds exactly one material, so material positions match the
// positions in record.groups. Skipping one would shift the materials of all later groups.
void ColladaMaterialImport::assignMaterials(vrdx::MeshBuilder& copy, const Bindings& bindings,
                                            const GeometryRecord& record,
                                            const std::shared_ptr<vrdx::Material>& fallback) {
  copy.resetMaterials();
  if (bindings.empty()) {
    // An instance without bind_material assigns no materials: nothing is
    // inconsistent, every group keeps the default one.
    for (size_t g = 0; g < record.groups.size(); ++g)
      copy.addMaterial(fallback);
    return;
  }
  // Per uv set: geometry coordinate index -> builder index, fresh per mesh.
  std::map<uint32_t, std::unordered_map<uint32_t, uint32_t>> added;
  const std::map<int, std::string> none;
  for (const FaceMaterialGroup& group : record.groups) {
    std::shared_ptr<vrdx::Material> material = fallback;
    const auto binding = bindings.find(group.materialId);
    if (binding == bindings.end()) {
      mWarn(L"detected face material inconsistency, skipping face material with id " +
            std::to_wstring(group.materialId));
      copy.addMaterial(material);
      continue;
    }
    const auto bound = mMaterials.find(binding->second.material);
    const bool known = bound != mMaterials.end();
    if (!known)
      mWarn(L"detected material binding inconsistency for material id: " +
            wide(binding->second.material.toAscii()));
    // Looked up only for a known material, so a found effect implies that bound is valid and can
    // be dereferenced below.
    const auto effect = known ? mEffects.find(bound->second->effect) : mEffects.end();
    bool made = false;
    if (effect != mEffects.end() && effect->second->builder != nullptr) {
      vrdx::MaterialBuilder& builder = *effect->second->builder;
      // The builder is shared by all materials of the effect. Name and sidedness are therefore set
      // anew right before each createShared, or the values of the previous use would remain.
      builder.name(wide(bound->second->name));
      builder.doubleSided(record.doubleSided);
      material = builder.createShared();
      made = true;
    }
    const std::map<int, std::string>& textures = effect != mEffects.end() ? effect->second->textures : none;
    // Counts down once per texture that found coordinates, without matching semantics: two bound
    // sets and one such texture leave 1 and cause the warning.
    size_t unbound = binding->second.texCoordSets.size();
    for (const auto& [type, semantic] : textures) {
      const std::vector<std::pair<uint32_t, uint32_t>>* pairs = nullptr;
      // Prefers the input set bound to the texture's semantic. If the semantic is unbound or the
      // group lacks that set, input set 0 is used; without that one the texture gets no
      // coordinates.
      const auto set = binding->second.texCoordSets.find(semantic);
      const auto input = set != binding->second.texCoordSets.end() ? group.inputSets.find(set->second)
                                                                    : group.inputSets.end();
      if (input != group.inputSets.end()) {
        pairs = &group.texCoordPairs[input->second];
      } else {
        const auto zero = group.inputSets.find(0);
        if (zero == group.inputSets.end())
          continue;
        pairs = &group.texCoordPairs[zero->second];
      }
      const uint32_t uvSet = uvSetOfTextureType(type);
      // Shared by all groups of the mesh, so a coordinate used by many faces is added once per uv
      // set and then referred to by its builder index.
      auto& indices = added[uvSet];
      for (const auto& [face, index] : *pairs) {
        auto found = indices.find(index);
        if (found == indices.end()) {
          // Values lie in pairs: index 7 reads texCoords[14] and [15], so 16 values are just
          // enough and index 8 is skipped. Widening before the multiplication avoids 32-bit
          // overflow.
          const size_t at = size_t(index) * 2;
          if (at + 1 >= record.texCoords.size())
            continue; // a coordinate index beyond the geometry's values
          found = indices.emplace(index, copy.addUVCoords(uvSet, &record.texCoords[at])).first;
        }
        copy.addFaceUVIndex(face, uvSet, found->second);
      }
      // Several textures may share one semantic, so there can be more textures than bound sets;
      // unguarded, the unsigned count would wrap around and trigger the warning.
      if (unbound > 0)
        --unbound;
    }
    if (unbound > 0)
      mWarnOnce(L"Ignored some texture coordinate bindings because of missing texture definitions.");
    // The material exists but its effect is missing or has no builder, so the group keeps the
    // fallback. An unknown material was already reported above and isn't reported twice.
    if (known && !made)
      mWarn(L"detected effect binding inconsistency for material id: " + wide(binding->second.material.toAscii()));
    copy.addMaterial(material);
  }
}

} // namespace collada
