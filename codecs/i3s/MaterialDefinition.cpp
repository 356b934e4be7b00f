//===- codecs/i3s/MaterialDefinition.cpp - The material of one node -------===//
#include "codecs/i3s/MaterialDefinition.h"

#include "codecs/i3s/BinaryTexture.h"
#include "codecs/i3s/JsonWriter.h"
#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "vrdx/Material.h"
#include "vrdx/Texture.h"

#include <algorithm>
#include <stdexcept>

namespace i3s {

// Collects the materials and meshes of one node, turns them into a node texture and reduces them
// to a LayerMaterialKey that nodes with equal keys share. The constructor sets the transparency
// flags; once a node is attached, prepareTexture builds the texture and registers the key in the
// store's registry, which yields the definition id. The static writers need no definition object:
// the layer document is written later from the registered keys alone. Their texture set ids must
// match the order in which Layer::serialize lists the sets.
MaterialDefinition::MaterialDefinition(const std::vector<FeatureGroup>& featureGroups, bool cull)
    : cullBackFaces(cull) {
  for (const FeatureGroup& group : featureGroups)
    for (const MeshPart& part : group.parts)
      for (const auto& [mesh, material] : part.pairs) {
        // Meshes and materials grow together, so index i of one belongs to index i of the other;
        // accumulateAtlasGroups receives them as such a pair of lists.
        meshes.push_back(mesh);
        materials.push_back(material);
      }
  // With no pairs at all firstMaterial stays null and the definition counts as opaque, which is
  // the state cloneForNode starts from.
  if (!materials.empty())
    firstMaterial = materials.front();
  opacityMapKind = computeOpacityMapKind(materials);
  // A NaN opacity is not transparent.
  transparent = firstMaterial != nullptr && firstMaterial->opacity() < 1.0;
  // Opacity 0.4 without a usable opacity map sets both flags. Opacity 1.0 with a valid RGBA8
  // opacity map leaves transparent false but still needs blending. The opacity is taken from the
  // first material, the map kind from the whole list.
  alphaBlend = transparent || opacityMapKind == 2;
}

// Stops at the first map that qualifies. An empty list, null materials and null or invalid maps
// all lead to 1.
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

// Set 3 is named "0_0_3"; set 0 is the exception with the plain name "0".
std::string MaterialDefinition::textureSetName(uint32_t set) {
  return set == 0 ? std::string("0") : "0_0_" + std::to_string(set);
}

const char* MaterialDefinition::mimeTypeOf(uint32_t formatCode) {
  switch (formatCode) {
  case 1: return "image/jpeg";
  case 2: return "image/png";
  case 4: return "image/vnd-ms.dds";
  default: throw std::invalid_argument("unsupported format");
  }
}

std::shared_ptr<MaterialDefinition> MaterialDefinition::cloneForNode(TreeNode& forNode, uint64_t newResourceId) const {
  // Constructing from no groups yields default flags, so the derived state has to be copied field
  // by field below. A new field that the constructor derives must be added there as well.
  auto clone = std::make_shared<MaterialDefinition>(std::vector<FeatureGroup>(), cullBackFaces);
  clone->firstMaterial = firstMaterial;
  // The clone keeps the id of the original until prepareTexture runs on it and registers a key
  // from its own texture.
  clone->definitionId = definitionId;
  clone->transparent = transparent;
  clone->alphaBlend = alphaBlend;
  clone->opacityMapKind = opacityMapKind;
  clone->node = &forNode;
  clone->resourceId = newResourceId;
  return clone;
}

void MaterialDefinition::prepareTexture() {
  // The texture doubles as the marker that the work is done; a second call neither repacks the
  // atlas nor registers again.
  if (texture != nullptr)
    return;
  if (node == nullptr)
    throw std::logic_error("MaterialDefinition::prepareTexture: the definition belongs to no node");
  // The comparator comes from the store, so the nodes of a layer group their materials by the same
  // rule.
  common::TextureAtlas::AtlasGroups groups{node->store->atlasComparator};
  common::TextureAtlas::accumulateAtlasGroups(meshes, materials, groups);
  texture = std::make_shared<BinaryTexture>(*node, groups, opacityMapKind);
  // Must follow the texture, because deriveKey asks it which images are needed and throws without
  // one.
  definitionId = registerDefinition();
}

namespace {

// False for an empty list and for one that holds just null or invalid entries.
bool hasValidTexture(const std::vector<std::shared_ptr<vrdx::Texture>>& textures) {
  return std::any_of(textures.begin(), textures.end(),
                     [](const std::shared_ptr<vrdx::Texture>& t) { return t != nullptr && t->isValid(); });
}

} // namespace

LayerMaterialKey MaterialDefinition::deriveKey() const {
  if (texture == nullptr)
    throw std::logic_error("MaterialDefinition::registerDefinition: no node texture");
  LayerMaterialKey key;
  key.alphaBlend = alphaBlend;
  key.cullBackFaces = cullBackFaces;
  key.baseColorKind = texture->baseColorKind();
  // Occlusion, metallic and roughness share one image, so this single answer gates both flags
  // below.
  const bool ormNeeded = texture->needsImage(common::TextureAtlas::ROUGHNESS_METALLIC);
  // A clone not yet merged has no materials of its own: its first material stands in.
  const std::shared_ptr<vrdx::Material>& first = !materials.empty() ? materials.front() : firstMaterial;
  // The first material is the reference for the comparison in the loop; without one both values
  // are 0.
  const double m0 = first != nullptr ? first->metallic() : 0.0;
  const double r0 = first != nullptr ? first->roughness() : 0.0;
  bool occlusion = false, metallicRoughness = false;
  for (const std::shared_ptr<vrdx::Material>& material : materials) {
    if (material == nullptr)
      continue;
    occlusion = occlusion || hasValidTexture(material->occlusionMap());
    // != is true for a NaN on either side: a NaN counts as different.
    metallicRoughness = metallicRoughness || material->metallic() != m0 || material->roughness() != r0 ||
                        hasValidTexture(material->metallicMap()) || hasValidTexture(material->roughnessMap());
  }
  // Two materials with metallic 0.2 and 0.8 differ from m0 = 0.2, so the metallic-roughness flag
  // is set if the image is needed. An occlusion map alone sets only the occlusion flag.
  key.hasOcclusionTexture = ormNeeded && occlusion;
  key.hasMetallicRoughnessTexture = ormNeeded && metallicRoughness;
  key.hasEmissiveTexture = texture->needsImage(common::TextureAtlas::EMISSIVE);
  key.hasNormalTexture = texture->hasTextureSource(common::TextureAtlas::NORMAL);
  // Once the image carries the values, the factor is 1 so that it does not scale them. This also
  // lets nodes whose materials differ only in these numbers end up with the same key.
  key.metallic = key.hasMetallicRoughnessTexture ? 1.0 : m0;
  key.roughness = key.hasMetallicRoughnessTexture ? 1.0 : r0;
  // The same idea for emission: white when an image supplies the colour, otherwise the first
  // material's colour. With no first material the key keeps its default factor.
  if (key.hasEmissiveTexture)
    key.emissiveFactor = {1.0, 1.0, 1.0};
  else if (first != nullptr)
    key.emissiveFactor = first->emissiveColor();
  return key;
}

int64_t MaterialDefinition::registerDefinition() {
  if (node == nullptr)
    throw std::logic_error("MaterialDefinition::registerDefinition: the definition belongs to no node");
  std::map<LayerMaterialKey, uint64_t>& registry = node->store->materialDefinitions;
  // The next id is the current size, which stays unique as long as no entry is ever removed. With
  // three entries a new key gets 3.
  const uint64_t next = registry.size();
  // emplace leaves an existing entry alone and answers it, so a key already known with id 1 gives
  // 1 again and the registry does not grow.
  return static_cast<int64_t>(registry.emplace(deriveKey(), next).first->second);
}

namespace {

// Writes exactly count numbers whatever the vector holds: {0.5} with count 3 becomes [0.5,0,0] in
// value, and surplus entries are cut off.
void writeDoubles(JsonWriter& json, const std::vector<double>& values, size_t count) {
  json.startArray();
  for (size_t i = 0; i < count; ++i)
    json.writeDouble(i < values.size() ? values[i] : 0.0);
  json.endArray();
}

} // namespace

// Writes a key followed by its object, so the caller must have an object open. The name contains
// the node id, which has to be final by then.
void MaterialDefinition::writeLegacyMaterial(JsonWriter& json) const {
  if (node == nullptr || firstMaterial == nullptr)
    throw std::logic_error("MaterialDefinition::writeLegacyMaterial: no node or no material");
  const std::string name = "DefaultMaterial" + std::to_string(node->id);
  json.writeString(name);
  json.startObject();
  json.writeString("name");
  json.writeString(name);
  json.writeString("type");
  json.writeString("standard");
  json.writeString("params");
  json.startObject();
  json.writeString("vertexRegions");
  json.writeBool(true);
  json.writeString("vertexColors");
  json.writeBool(true);
  json.writeString("useVertexColorAlpha");
  // Follows the material's opacity alone; an opacity map without a transparent first material
  // leaves this false, although the layer definition then blends.
  json.writeBool(transparent);
  json.writeString("transparency");
  json.writeDouble(0.0);
  json.writeString("reflectivity");
  json.writeDouble(firstMaterial->reflectivity());
  json.writeString("shininess");
  json.writeDouble(firstMaterial->shininess());
  json.writeString("ambient");
  writeDoubles(json, firstMaterial->ambientColor(), 3);
  json.writeString("diffuse");
  writeDoubles(json, {1.0, 1.0, 1.0}, 3);
  json.writeString("specular");
  writeDoubles(json, firstMaterial->specularColor(), 3);
  json.writeString("renderMode");
  json.writeString("solid");
  json.writeString("castShadows");
  json.writeBool(true);
  json.writeString("receiveShadows");
  json.writeBool(true);
  json.writeString("cullFace");
  json.writeString(cullBackFaces ? "back" : "none");
  json.endObject();
  json.endObject();
}

// Works from the key alone, so it can run after the nodes are written. Textures are named by the
// position of their set in "textureSetDefinitions", and occlusion and metallic-roughness both
// point to set 2.
void MaterialDefinition::writeLayerMaterialDefinition(JsonWriter& json, const LayerMaterialKey& key) {
  json.startObject();
  json.writeString("alphaMode");
  json.writeString(key.alphaBlend ? "blend" : "opaque");
  json.writeString("doubleSided");
  json.writeBool(false);
  json.writeString("cullFace");
  json.writeString(key.cullBackFaces ? "back" : "none");
  if (key.hasNormalTexture)
    writeTextureReference(json, "normalTexture", 4);
  if (key.hasOcclusionTexture)
    writeTextureReference(json, "occlusionTexture", 2);
  if (key.hasEmissiveTexture)
    writeTextureReference(json, "emissiveTexture", 3);
  json.writeString("emissiveFactor");
  writeDoubles(json, key.emissiveFactor, 3);
  json.writeString("pbrMetallicRoughness");
  json.startObject();
  json.writeString("baseColorFactor");
  writeDoubles(json, {1.0, 1.0, 1.0, 1.0}, 4);
  // Kind 0 has no base colour image, kind 1 refers to set 0 (JPEG) and any other kind to set 1
  // (PNG).
  if (key.baseColorKind != 0)
    writeTextureReference(json, "baseColorTexture", key.baseColorKind == 1 ? 0 : 1);
  json.writeString("metallicFactor");
  json.writeDouble(key.hasMetallicRoughnessTexture ? 1.0 : key.metallic);
  json.writeString("roughnessFactor");
  json.writeDouble(key.hasMetallicRoughnessTexture ? 1.0 : key.roughness);
  if (key.hasMetallicRoughnessTexture)
    writeTextureReference(json, "metallicRoughnessTexture", 2);
  json.endObject();
  json.endObject();
}

// One image in two encodings: firstSet names the JPEG or PNG file and firstSet + 1 the DDS file.
// For 3 these are "0_0_3" and "0_0_4", which is why the callers advance by more than one set.
void MaterialDefinition::writeTextureSetDefinition(JsonWriter& json, const std::string& format, uint32_t firstSet) {
  json.startObject();
  json.writeString("formats");
  json.startArray();
  json.startObject();
  json.writeString("name");
  json.writeString(textureSetName(firstSet));
  json.writeString("format");
  json.writeString(format);
  json.endObject();
  json.startObject();
  json.writeString("name");
  json.writeString(textureSetName(firstSet + 1));
  json.writeString("format");
  json.writeString("dds");
  json.endObject();
  json.endArray();
  json.writeString("atlas");
  json.writeBool(true);
  json.endObject();
}

// Adds a member to the object that is open in json; the caller decides where it nests.
void MaterialDefinition::writeTextureReference(JsonWriter& json, const std::string& member, uint32_t setId) {
  json.writeString(member);
  json.startObject();
  json.writeString("textureSetDefinitionId");
  json.writeUint(setId);
  json.writeString("texCoord");
  json.writeUint(0);
  json.endObject();
}

} // namespace i3s
