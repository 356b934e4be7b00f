//===- util/materials/LegacyTextures.cpp - Texture maps by slot number ----===//
#include "util/LegacyTextures.h"

#include "util/RuntimeErrorST.h"

#include <string>

namespace util {

namespace {

// The row index is the slot number callers pass, so reordering rows changes which texture they
// reach. The key columns are positions in the vector from Material::getKeyIds, not key ids.
// colormap and dirtmap share KEY_DIFFUSEMAP and are told apart by element alone, 0 and 1.
constexpr LegacyTextureSlot kSlots[LEGACY_TEXTURE_SLOT_COUNT] = {
    {L"colormap", Material::KEY_DIFFUSEMAP, 0, Material::KEY_COLORMAPTRAFO, 0},
    {L"bumpmap", Material::KEY_BUMPMAP, 0, Material::KEY_BUMPMAPTRAFO, 1},
    {L"dirtmap", Material::KEY_DIFFUSEMAP, 1, Material::KEY_DIRTMAPTRAFO, 2},
    {L"specularmap", Material::KEY_SPECULARMAP, 0, Material::KEY_SPECULARMAPTRAFO, 3},
    {L"opacitymap", Material::KEY_OPACITYMAP, 0, Material::KEY_OPACITYMAPTRAFO, 4},
    {L"normalmap", Material::KEY_NORMALMAP, 0, Material::KEY_NORMALMAPTRAFO, 5},
    {L"emissivemap", Material::KEY_EMISSIVEMAP, 0, Material::KEY_EMISSIVEMAPTRAFO, 6},
    {L"occlusionmap", Material::KEY_OCCLUSIONMAP, 0, Material::KEY_OCCLUSIONMAPTRAFO, 7},
    {L"roughnessmap", Material::KEY_ROUGHNESSMAP, 0, Material::KEY_ROUGHNESSMAPTRAFO, 8},
    {L"metallicmap", Material::KEY_METALLICMAP, 0, Material::KEY_METALLICMAPTRAFO, 9},
};

} // namespace

const wchar_t* const GENERATED_TEXTURE_ATLAS_URI = L"<generated texture atlas>";

const LegacyTextureSlot& getLegacyTextureSlot(size_t slot) {
  if (slot >= LEGACY_TEXTURE_SLOT_COUNT)
    throw RuntimeErrorST("unknown legacy texture " + std::to_string(slot));
  return kSlots[slot];
}

// Answers null both for an absent key and for an element past its run. The returned copy shares
// ownership, so the texture outlives a later write to the material.
std::shared_ptr<const Texture> lookupMaterialTexture(const Material& material, uint64_t keyId, uint64_t element) {
  uint64_t count = 0;
  const std::shared_ptr<const Texture>* textures = material.findTextures(keyId, &count);
  if (textures == nullptr || element >= count)
    return nullptr;
  return textures[element];
}

std::shared_ptr<const Texture> getLegacyTexture(const Material& material, size_t slot) {
  const LegacyTextureSlot& s = getLegacyTextureSlot(slot);
  return lookupMaterialTexture(material, Material::getKeyIds(material.getValues())[s.textureKey], s.element);
}

// A null texture is stored as the empty texture, so getLegacyTexture then answers a non-null
// pointer. The URI stored is the generated-atlas marker whatever the texture is.
void setLegacyTexture(Material& material, size_t slot, const std::shared_ptr<const Texture>& texture) {
  const LegacyTextureSlot& s = getLegacyTextureSlot(slot);
  material.setTextureArrayItem(Material::getKeyIds(material.getValues())[s.textureKey], s.element, texture,
                               GENERATED_TEXTURE_ATLAS_URI);
}

// Leaves exactly one 0 or 1 per slot in flags, whatever the vector held before. Indexing by uvSet
// needs each uvSet in the table to be below LEGACY_TEXTURE_SLOT_COUNT.
void Material::getTexturedUVSets(std::vector<int32_t>& flags) const {
  const std::vector<uint64_t>& ids = getKeyIds(getValues());
  flags.assign(LEGACY_TEXTURE_SLOT_COUNT, 0);
  for (size_t k = 0; k < LEGACY_TEXTURE_SLOT_COUNT; ++k) {
    const LegacyTextureSlot& slot = kSlots[k];
    const std::shared_ptr<const Texture> texture = lookupMaterialTexture(*this, ids[slot.textureKey], slot.element);
    // A non-null pointer is not enough, because the setters store a placeholder object where the
    // caller gave null.
    flags[slot.uvSet] = texture && texture->isValid() ? 1 : 0;
  }
}

} // namespace util
