//===- codecs/i3s/MaterialDefinition.h - The material of one node ---------===//
#ifndef VRD_CODECS_I3S_MATERIALDEFINITION_H
#define VRD_CODECS_I3S_MATERIALDEFINITION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Material;
class Mesh;
} // namespace vrdx

namespace i3s {

class BinaryTexture;
class JsonWriter;
class TreeNode;
struct FeatureGroup;
struct LayerMaterialKey;

/// The materials and meshes of a node, the flags derived from them, the
/// node texture and the id of the node's layer material definition.
class MaterialDefinition {
public:
  MaterialDefinition(const std::vector<FeatureGroup>& featureGroups, bool cullBackFaces);

  /// 2 when some material has a present, valid RGB8 or RGBA8 opacity map,
  /// else 1.
  static uint8_t computeOpacityMapKind(const std::vector<std::shared_ptr<vrdx::Material>>& materials);

  /// "0" for set 0, else "0_0_<set>".
  static std::string textureSetName(uint32_t set);
  /// 1 "image/jpeg", 2 "image/png", 4 "image/vnd-ms.dds"; otherwise
  /// std::invalid_argument "unsupported format".
  static const char* mimeTypeOf(uint32_t formatCode);

  /// Same first material, definition id and flags; no materials, meshes or
  /// texture; \p forNode and \p newResourceId.
  std::shared_ptr<MaterialDefinition> cloneForNode(TreeNode& forNode, uint64_t newResourceId) const;
  /// Builds the node texture from the meshes and materials and registers
  /// the layer material definition, once.
  void prepareTexture();
  /// The id of this definition's layer material key in the store's
  /// registry, registered when new (ids in first-registration order).
  int64_t registerDefinition();
  /// The layer material key of this definition and its texture.
  LayerMaterialKey deriveKey() const;
  /// The "DefaultMaterial<node id>" member of the shared resource.
  void writeLegacyMaterial(JsonWriter& json) const;
  static void writeLayerMaterialDefinition(JsonWriter& json, const LayerMaterialKey& key);
  static void writeTextureSetDefinition(JsonWriter& json, const std::string& format, uint32_t firstSet);
  static void writeTextureReference(JsonWriter& json, const std::string& member, uint32_t setId);

  std::shared_ptr<BinaryTexture> texture;
  TreeNode* node = nullptr;
  std::shared_ptr<vrdx::Material> firstMaterial;
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  std::vector<std::shared_ptr<vrdx::Mesh>> meshes;
  int64_t definitionId = -1;
  /// 0 for a definition made from node content.
  uint64_t resourceId = 0;
  bool transparent = false;
  bool alphaBlend = false;
  bool cullBackFaces = false;
  uint8_t opacityMapKind = 1;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_MATERIALDEFINITION_H
