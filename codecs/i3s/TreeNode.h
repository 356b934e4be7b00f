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
#include <set>
#include <string>
#include <vector>

namespace i3s {

class FeatureData;
class SharedResource;
class Store;
struct NodeMesh;
class CoordinateSystem;

/// The geometry a node may carry, in bytes of its geometry buffer.
constexpr uint64_t NODE_GEOMETRY_BUDGET = 0x200000;
/// The cap of a node's screen threshold.
constexpr double MAXIMUM_SCREEN_THRESHOLD = 50000000.0;
/// The most nodes inserted between a node and one child: a level ratio of
/// 2^32 would ask for more.
constexpr uint32_t MAXIMUM_INSERTED_LEVELS = 32;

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
  /// The node index document; \p asRoot writes the "root" form and stores
  /// nothing else (no resources, no children, no report).
  void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records, bool asRoot);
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
  /// The final pass over the subtree below this node: children first, then
  /// mergeChildren, limitContent and insertLevels on this node.
  void finalize();
  /// Fills a node without feature data from its children's contents.
  void mergeChildren();
  /// Bounds the node's geometry to NODE_GEOMETRY_BUDGET and collapses the
  /// subtree from the store's maxDepth on.
  void limitContent();
  /// Puts intermediate nodes between this node and children whose metric is
  /// four times this node's or more.
  void insertLevels();
  /// Whether this node or one below it dropped geometry.
  bool isReducedBelow() const;
  /// World length per atlas texel of the node texture; 0 without one.
  double getTextureMetric();
  /// min(1 / feature metric, 1 / texture metric), 1 / 0 being +inf.
  double getLodMetric();
  /// min(5e7, box diameter x the lod metric).
  double getMaxScreenThreshold();
  /// The fitted box of the children's boxes and the node's own vertices,
  /// computed once.
  const util::OBB<double>& getOrientedBox();
  uint64_t countNodes() const;
  /// The feature ids of the leaves below (of the node itself when a leaf).
  std::set<uint64_t> collectFeatureIds() const;
  /// The size of collectFeatureIds, computed once: call only after finalize,
  /// when contents and children no longer change.
  uint64_t getFeatureCount();
  static double boxVolume(const vrdx::BoundingBox& box);

  /// The node reference at the writer's position.
  void writeReference(JsonWriter& json);
  /// The node's entry of its node page.
  void writePageEntry(JsonWriter& json);
  /// "mbs" and "obb".
  void writeBoundingVolumes(JsonWriter& json, const util::OBB<double>& box, CoordinateSystem& coordinates);
  /// The "obb" object.
  void writeOrientedBox(JsonWriter& json, const util::OBB<double>& box, CoordinateSystem& coordinates);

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

private:
  std::optional<uint64_t> mFeatureCount;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_TREENODE_H
