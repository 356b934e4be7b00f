//===- codecs/i3s/TreeNode.h - One node of a layer's spatial tree ---------===//
#ifndef VRD_CODECS_I3S_TREENODE_H
#define VRD_CODECS_I3S_TREENODE_H

#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/JsonWriter.h"

#include "util/OBB.h"
#include "vrdx/BoundingBox.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace i3s {

class FeatureData;
class SharedResource;
class Store;
struct NodeMesh;

/// A node of the layer's tree: its children, its content (features and
/// geometry, material and texture, attributes) and its bounding volumes.
class TreeNode : public JsonElement {
public:
  /// \p store is not owned and outlives the node.
  explicit TreeNode(Store& store);
  ~TreeNode() override;
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) override;
  /// "nodes/<id>/".
  std::wstring getPath() const override;
  std::wstring getFileName() const override { return L"3dNodeIndexDocument.json"; }
  bool isSame(const TreeNode& other) const { return this == &other; }

  /// Takes \p child over as the last child: its parent becomes this node,
  /// its subtree is levelled below this one and its box extends this node's
  /// and every ancestor's.
  void addChild(std::unique_ptr<TreeNode> child);
  /// Gives the node one content piece.
  void setContent(const NodeMesh& content);
  /// Adds \p box to this node's box and to every ancestor's.
  void extendAncestors(const vrdx::BoundingBox& box);
  /// Sets this node's level to \p newLevel and each descendant's one more per
  /// generation.
  void relevel(uint64_t newLevel);
  /// The largest of the dropped diameter / 45, the children's metrics and
  /// minimumFeatureMetric.
  double getFeatureMetric() const;
  /// The final pass over the subtree below this node.
  void finalize();

  Store* store;
  uint64_t id = 0;
  TreeNode* parent = nullptr;
  uint64_t level = 1;
  std::vector<std::unique_ptr<TreeNode>> children;
  std::shared_ptr<SharedResource> sharedResource;
  std::shared_ptr<FeatureData> featureData;
  std::shared_ptr<AttributeManager::AttributeStorage> attributes;
  vrdx::BoundingBox box;
  double minimumFeatureMetric = 0.0;
  bool obbValid = false;
  std::optional<util::OBB<double>> obb;
  double textureMetric = -1.0;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_TREENODE_H
