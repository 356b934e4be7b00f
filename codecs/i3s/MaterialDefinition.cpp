//===- codecs/i3s/MaterialDefinition.cpp - The material of one node -------===//
#include "codecs/i3s/MaterialDefinition.h"

#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/NotImplemented.h"

#include "vrdx/Material.h"
#include "vrdx/Texture.h"

namespace i3s {

MaterialDefinition::MaterialDefinition(const std::vector<FeatureGroup>& featureGroups, bool cull)
    : cullBackFaces(cull) {
  for (const FeatureGroup& group : featureGroups)
    for (const MeshPart& part : group.parts)
      for (const auto& [mesh, material] : part.pairs) {
        meshes.push_back(mesh);
        materials.push_back(material);
      }
  if (!materials.empty())
    firstMaterial = materials.front();
  opacityMapKind = computeOpacityMapKind(materials);
  // A NaN opacity is not transparent.
  transparent = firstMaterial != nullptr && firstMaterial->opacity() < 1.0;
  alphaBlend = transparent || opacityMapKind == 2;
}

uint8_t MaterialDefinition::computeOpacityMapKind(const std::vector<std::shared_ptr<vrdx::Material>>& list) {
  for (const std::shared_ptr<vrdx::Material>& material : list) {
    if (material == nullptr)
      continue;
    for (const std::shared_ptr<vrdx::Texture>& map : material->opacityMap())
      if (map != nullptr && map->isValid() &&
          (map->getFormat() == vrdx::Texture::RGB8 || map->getFormat() == vrdx::Texture::RGBA8))
        return 2;
  }
  return 1;
}

std::shared_ptr<MaterialDefinition> MaterialDefinition::cloneForNode(TreeNode&, uint64_t) const {
  throwNotImplemented("MaterialDefinition::cloneForNode");
}

void MaterialDefinition::prepareTexture() {
  throwNotImplemented("MaterialDefinition::prepareTexture");
}

int64_t MaterialDefinition::registerDefinition() {
  throwNotImplemented("MaterialDefinition::registerDefinition");
}

void MaterialDefinition::writeLegacyMaterial(JsonWriter&) const {
  throwNotImplemented("MaterialDefinition::writeLegacyMaterial");
}

void MaterialDefinition::writeLayerMaterialDefinition(JsonWriter&, const LayerMaterialKey&) {
  throwNotImplemented("MaterialDefinition::writeLayerMaterialDefinition");
}

void MaterialDefinition::writeTextureSetDefinition(JsonWriter&, const std::string&, uint32_t) {
  throwNotImplemented("MaterialDefinition::writeTextureSetDefinition");
}

void MaterialDefinition::writeTextureReference(JsonWriter&, const std::string&, uint32_t) {
  throwNotImplemented("MaterialDefinition::writeTextureReference");
}

} // namespace i3s
