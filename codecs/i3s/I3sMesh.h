//===- codecs/i3s/I3sMesh.h - The geometry of one material group of a node
#ifndef VRD_CODECS_I3S_I3SMESH_H
#define VRD_CODECS_I3S_I3SMESH_H

#include "codecs/common/TextureAtlas.h"
#include "codecs/i3s/AttributeManager.h"
#include "codecs/i3s/MergeableNodeContent.h"

#include "vrdx/BoundingBox.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace i3s {

class CoordinateSystem;
class JsonWriter;
class TreeNode;
class Writer;

/// The buffer bytes of one triangle (three vertices of 44 bytes: position
/// 12, normal 12, uv0 8, colour 4, region 8) and the per-mesh overhead, as
/// the size estimates count them.
constexpr uint64_t ESTIMATED_BYTES_PER_FACE = 132;
constexpr uint64_t ESTIMATED_BYTES_PER_MESH = 16;

/// Where each part of the geometry buffer of F faces and N features lies.
struct GeometryLayout {
  uint64_t faceCount = 0;
  uint64_t positionOffset = 0;
  uint64_t positionBytes = 0;
  uint64_t normalOffset = 0;
  uint64_t normalBytes = 0;
  uint64_t uv0Offset = 0;
  uint64_t uv0Bytes = 0;
  uint64_t colorOffset = 0;
  uint64_t colorBytes = 0;
  uint64_t regionOffset = 0;
  uint64_t regionBytes = 0;
  /// Per feature in id order, the index of its last face.
  std::vector<uint64_t> lastFaces;
  uint64_t featureIdOffset = 0;
  uint64_t featureIdBytes = 0;
  uint64_t faceRangeOffset = 0;
  uint64_t faceRangeBytes = 0;

  uint64_t getTotalBytes() const { return faceRangeOffset + faceRangeBytes; }
};

/// One instance group of a feature: its key, estimated bytes and box.
struct GroupSize {
  uint64_t groupKey = 0;
  uint64_t bytes = 0;
  vrdx::BoundingBox box;
};

/// The features of one material group of a node, each with its instance
/// groups of transformed meshes (null meshes are skipped everywhere).
class I3sMesh {
public:
  using Groups = std::map<uint64_t, std::vector<MeshMaterialPair>>;
  using Features = std::map<uint64_t, Groups>;

  I3sMesh(const std::vector<FeatureGroup>& features, std::set<uint64_t> shapeIndices, Store& store);
  /// No shape indices, box not computed, a deep copy of the layout.
  I3sMesh(const I3sMesh& other);
  I3sMesh& operator=(const I3sMesh&) = delete;

  /// Takes the features and groups of \p other over; see the layout note.
  void mergeFrom(const I3sMesh& other);
  std::vector<uint64_t> getFeatureIds() const;
  /// Appends x, y, z of every vertex: features, groups, pairs in order.
  void collectVertexCoords(std::vector<double>& coords) const;
  /// Local box of a feature; empty for an unknown id.
  vrdx::BoundingBox getFeatureBox(uint64_t featureId) const;
  /// The local box's two corners in the scene frame.
  vrdx::BoundingBox getSceneFeatureBox(uint64_t featureId) const;
  /// First and last face of a feature (last = first - 1 without faces).
  std::pair<int32_t, int32_t> getFaceRange(uint64_t featureId) const;
  const GeometryLayout& getLayout() const;
  std::vector<GroupSize> getGroupSizes() const;
  /// Drops the first group keyed \p groupKey; a feature left without groups
  /// goes, with its attributes in the owner's storage.
  void removeGroup(uint64_t groupKey);
  /// Mean world length per atlas texel over the textured meshes.
  double getTexelSize(const std::vector<common::TextureAtlas::RegionMapping>& regions,
                      const common::TextureAtlas::MaterialComparator& comparator, uint32_t atlasWidth,
                      uint32_t atlasHeight) const;
  /// Fills "0.bin" below the geometry path in one pass and hands it to
  /// \p writer (compressible), with its statistics when the writer logs.
  void writeBuffer(Writer& writer, const std::vector<common::TextureAtlas::RegionMapping>& regions,
                   const common::TextureAtlas::MaterialComparator& comparator) const;
  /// One entry of "featureData": id, position, pivot offset, mbb, layer,
  /// attributes (with \p storage) and the geometry reference, whose id the
  /// store's counter gives.
  void writeFeature(JsonWriter& json, uint64_t featureId, Store& store, const AttributeManager& attributeManager,
                    const AttributeManager::AttributeStorage* storage) const;
  /// The members of the buffer description's "params".
  void writeGeometryParams(JsonWriter& json) const;
  /// The owner's path + "geometries/".
  std::wstring getGeometryPath() const;

  const Features& getFeatures() const { return mFeatures; }
  const std::set<uint64_t>& getShapeIndices() const { return mShapeIndices; }

  TreeNode* mOwner = nullptr;
  bool mBoxComputed = false;
  vrdx::BoundingBox mBoundingBox;

private:
  Features mFeatures;
  std::set<uint64_t> mShapeIndices;
  CoordinateSystem* mCoordinateSystem;
  mutable std::unique_ptr<GeometryLayout> mLayout;
  /// Group key to the features that hold it, so that removeGroup finds the
  /// first one without a scan.
  std::map<uint64_t, std::set<uint64_t>> mGroupFeatures;
  void indexGroups();
};

} // namespace i3s

#endif // VRD_CODECS_I3S_I3SMESH_H
