//===- util/mesh/TextureSlotsWithoutUVs.cpp - Clearing unmapped textures --===//
//
// Material members that read a mesh: they live with the mesh kernel, which
// depends on the materials and not the other way round.
//
//===----------------------------------------------------------------------===//
#include "util/LegacyTextures.h"
#include "util/Material.h"
#include "util/Mesh.h"
#include "util/Texture.h"

namespace util {

void Material::removeTextureWithoutUVs(uint64_t key, uint64_t index, const Mesh& mesh, uint32_t uvSet) {
  if (!mesh.mUVSets[0].empty() || mesh.mFaces.empty())
    return;
  uint64_t count = 0;
  const std::shared_ptr<const Texture>* textures = findTextures(key, &count);
  if (textures == nullptr)
    return;
  if (uvSet < mesh.mUVSets.size() && !mesh.mUVSets[uvSet].empty())
    return;
  if (index < count && textures[index] && textures[index]->isValid())
    setTextureArrayItem(key, index, getEmptyTexture(), std::wstring());
}

void Material::removeTexturesWithoutUVs(const Mesh& mesh) {
  const std::vector<uint64_t>& ids = getKeyIds(getValues());
  for (size_t slot = 0; slot < LEGACY_TEXTURE_SLOT_COUNT; ++slot) {
    const LegacyTextureSlot& s = getLegacyTextureSlot(slot);
    removeTextureWithoutUVs(ids[s.textureKey], s.element, mesh, s.uvSet);
  }
}

} // namespace util
