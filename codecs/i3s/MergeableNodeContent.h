//===- codecs/i3s/MergeableNodeContent.h - The features of one initial shape
#ifndef VRD_CODECS_I3S_MERGEABLENODECONTENT_H
#define VRD_CODECS_I3S_MERGEABLENODECONTENT_H

#include "codecs/i3s/IMergeableNodeContent.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/EncodePreparator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vrd {
class AttributeMap;
class Cache;
} // namespace vrd
namespace vrdx {
class InitialShape;
class Material;
class Mesh;
class Reports;
class Shape;
class URI;
} // namespace vrdx

struct I3SEncodeState;

namespace i3s {

class Layer;
class Store;

using MeshMaterialPair = std::pair<std::shared_ptr<vrdx::Mesh>, std::shared_ptr<vrdx::Material>>;

/// The meshes of one instance group of a feature, transformed, with their
/// materials.
struct MeshPart {
  uint64_t groupKey = 0;
  std::vector<MeshMaterialPair> pairs;
};

/// Whether \p uri names an asset the rules inserted (geometry in the cache,
/// not a built-in primitive): each instance of one is a group of its own.
bool isInsertedAsset(vrd::Cache* cache, const std::shared_ptr<vrdx::URI>& uri);

/// One feature's share of a material group.
struct FeatureGroup {
  /// May be null.
  std::shared_ptr<vrdx::Reports> reports;
  uint64_t featureId = 0;
  std::vector<MeshPart> parts;
};

/// Gathers features, one per leaf shape or one per initial shape, until the
/// layer's store places them in nodes.
class MergeableNodeContent : public IMergeableNodeContent {
public:
  /// None of the arguments is owned; all outlive the content.
  MergeableNodeContent(vrd::Cache* cache, I3SEncodeState& encoderState, bool cullBackFaces, Layer& layer);
  ~MergeableNodeContent() override;

  void addLeafShape(const std::shared_ptr<vrdx::Shape>& shape, size_t initialShapeIndex,
                    const vrd::AttributeMap* initialShapeAttributes, const std::shared_ptr<vrdx::Reports>& reports);
  void addInitialShape(const vrdx::InitialShape& initialShape, size_t initialShapeIndex,
                       const std::shared_ptr<vrdx::Reports>& reports);
  void addCollectedShapes(size_t initialShapeIndex, const std::shared_ptr<vrdx::Reports>& reports);
  /// The feature id drawn from the layer, recorded with \p initialShapeIndex
  /// (an entry of that id is overwritten).
  uint64_t newFeature(size_t initialShapeIndex);
  /// The preparator that collects one initial shape's leaf shapes, made on
  /// first use; addCollectedShapes drops it.
  vrdx::EncodePreparator& getCollectingPreparator();
  void setStore(Store& store) { mStore = &store; }
  Store* getStore() const { return mStore; }
  vrd::Cache* getCache() const { return mCache; }

  /// Whether any feature was made.
  bool hasFeatures() const { return !mShapeIndices.empty(); }
  const std::map<uint64_t, uint64_t>& getShapeIndices() const { return mShapeIndices; }
  const std::map<uint64_t, std::shared_ptr<vrdx::Reports>>& getReports() const { return mReports; }
  const std::map<uint64_t, std::vector<vrdx::EncodePreparator::FinalizedInstance>>& getInstances() const {
    return mInstances;
  }

  void unite(const IMergeableNodeContent& other) override;
  void getMeshes(std::vector<NodeMesh>& meshes) override;
  const ReportTypes& getReportTypes() const override { return mReportTypes; }
  uint64_t getSizeEstimate() const override;
  const vrdx::BoundingBox& getBoundingBox() const override { return mBoundingBox; }

private:
  std::shared_ptr<vrdx::EncodePreparator> createPreparator() const;
  /// Moves what \p preparator holds into the instances of \p featureId.
  void takeInstances(vrdx::EncodePreparator& preparator, uint64_t featureId);
  void recordReports(uint64_t featureId, const std::shared_ptr<vrdx::Reports>& reports);
  void registerReportTypes(const vrdx::Reports& reports);

  Store* mStore = nullptr;
  vrd::Cache* mCache;
  I3SEncodeState& mEncoderState;
  bool mCullBackFaces;
  Layer& mLayer;
  vrdx::BoundingBox mBoundingBox;
  ReportTypes mReportTypes;
  /// Feature id to the initial-shape index of the feature.
  std::map<uint64_t, uint64_t> mShapeIndices;
  bool mMeshesBuilt = false;
  std::shared_ptr<vrdx::EncodePreparator> mCollectingPreparator;
  std::map<uint64_t, std::vector<vrdx::EncodePreparator::FinalizedInstance>> mInstances;
  /// A feature's reports pointer may be null.
  std::map<uint64_t, std::shared_ptr<vrdx::Reports>> mReports;
  std::vector<NodeMesh> mMeshes;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_MERGEABLENODECONTENT_H
