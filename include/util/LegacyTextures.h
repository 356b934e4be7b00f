//===- util/LegacyTextures.h - Texture maps of a material by slot number --===//
//
// Code that treats every map of a material alike addresses it by a slot
// 0 … 9: one element of one texture-array key of the built-in shader, the
// key of that map's transform and the uv set of a mesh the map uses.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_LEGACYTEXTURES_H
#define UTIL_LEGACYTEXTURES_H

#include "util/Material.h"
#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace util {

class Texture;

/// One slot: the map's name in rules, its texture key and element, its
/// transform key (five doubles su, sv, tu, tv, rw) and its uv set.
struct LegacyTextureSlot {
  const wchar_t* name;
  Material::KeyIdsByName textureKey;
  uint64_t element;
  Material::KeyIdsByName transformKey;
  uint32_t uvSet;
};

constexpr size_t LEGACY_TEXTURE_SLOT_COUNT = 10;

/// The URI text written with a texture set through setLegacyTexture.
VRD_API extern const wchar_t* const GENERATED_TEXTURE_ATLAS_URI;

/// Throws util::RuntimeErrorST "unknown legacy texture <slot>" above 9.
VRD_API const LegacyTextureSlot& getLegacyTextureSlot(size_t slot);

/// The element of the key's texture array in the material's own values when
/// they hold the key, else in its defaults. Empty (no map) for a key in
/// neither or an element beyond the stored count.
VRD_API std::shared_ptr<const Texture> lookupMaterialTexture(const Material& material, uint64_t keyId,
                                                             uint64_t element);

/// lookupMaterialTexture of the slot's key and element.
VRD_API std::shared_ptr<const Texture> getLegacyTexture(const Material& material, size_t slot);

/// Writes \p texture with the URI "<generated texture atlas>" into the
/// slot's element (copy on write: an array the own values lack is first
/// copied from the defaults, so the other elements keep theirs).
VRD_API void setLegacyTexture(Material& material, size_t slot, const std::shared_ptr<const Texture>& texture);

} // namespace util

#endif // UTIL_LEGACYTEXTURES_H
