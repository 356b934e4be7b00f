//===- codecs/i3s/MergeableNodeContent.h - The features of one initial shape
#ifndef VRD_CODECS_I3S_MERGEABLENODECONTENT_H
#define VRD_CODECS_I3S_MERGEABLENODECONTENT_H

#include "codecs/i3s/IMergeableNodeContent.h"

#include "vrdx/BoundingBox.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vrd {
class AttributeMap;
class Cache;
} // namespace vrd
namespace vrdx {
class InitialShape;
class Reports;
class Shape;
} // namespace vrdx

struct I3SEncodeState;

namespace i3s {

class Layer;
class Store;

/// Gathers features, one per leaf shape or one per initial shape, until the
/// layer's store places them in nodes.
class MergeableNodeContent : public IMergeableNodeContent {
public:
  /// None of the arguments is owned; all outlive the content.
  MergeableNodeContent(vrd::Cache* cache, const I3SEncodeState& encoderState, bool cullBackFaces, Layer& layer);
  ~MergeableNodeContent() override;

  void addLeafShape(const std::shared_ptr<vrdx::Shape>& shape, size_t initialShapeIndex,
                    const vrd::AttributeMap* initialShapeAttributes, const std::shared_ptr<vrdx::Reports>& reports);
  void addInitialShape(const vrdx::InitialShape& initialShape, size_t initialShapeIndex,
                       const std::shared_ptr<vrdx::Reports>& reports);
  void addCollectedShapes(size_t initialShapeIndex, const std::shared_ptr<vrdx::Reports>& reports);
  void setStore(Store& store) { mStore = &store; }
  Store* getStore() const { return mStore; }

  /// Whether any feature was made.
  bool hasFeatures() const { return !mShapeIndices.empty(); }

  void unite(const IMergeableNodeContent& other) override;
  void getMeshes(std::vector<NodeMesh>& meshes) override;
  const ReportTypes& getReportTypes() const override { return mReportTypes; }
  uint64_t getSizeEstimate() const override;
  const vrdx::BoundingBox& getBoundingBox() const override { return mBoundingBox; }

private:
  Store* mStore = nullptr;
  vrd::Cache* mCache;
  const I3SEncodeState& mEncoderState;
  bool mCullBackFaces;
  Layer& mLayer;
  vrdx::BoundingBox mBoundingBox;
  ReportTypes mReportTypes;
  /// Feature id to the initial-shape index of the feature.
  std::map<uint64_t, uint64_t> mShapeIndices;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_MERGEABLENODECONTENT_H
