//===- codecs/shapebuffer/ShapeBufferEncoder.h - Shape buffers for GIS hosts ===//
//
// Writes generated models, and on request the initial shapes themselves, as
// shape records for a GIS host: per feature a MultiPatch record of its
// polygon meshes, a polyline record of its edges and a point record of its
// points, each handed to the host as its own output, with statistics maps
// and the feature's rule reports. Initial shapes belong to layers
// ("/enc/layerUID"); each layer has its own settings.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERENCODER_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERENCODER_H

#include "codecs/common/EncoderBase.h"
#include "codecs/shapebuffer/RecordStatistics.h"

#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
}

namespace vrdx {
class Reports;
}

namespace shapebuffer {

class JPEGEncoderCache;

class ShapeBufferEncoder : public common::EncoderBase<ShapeBufferEncoder> {
public:
  /// Throws vrdx::StatusException 20 when the JPGA texture encoder is not
  /// registered.
  ShapeBufferEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~ShapeBufferEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using common::EncoderBase<ShapeBufferEncoder>::encode;
  /// Throws vrdx::StatusException 27 for callbacks that are no simple output
  /// callbacks and 43 when an output cannot be opened, written or closed.
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  /// The first layer whose UID equals the initial shape's "/enc/layerUID";
  /// layer 0 (with a debug record) when none does.
  size_t findLayerIndex(const vrdx::GenerateContext& context, size_t initialShapeIndex) const;

private:
  // The per-layer settings; a layer beyond a list's end takes its default.
  bool generateModels(size_t layer) const;
  int32_t encodeInitialShapes(size_t layer) const;
  int32_t featureGranularity(size_t layer) const;

  void fetch(std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances, vrd::SimpleOutputCallbacks& callbacks);
  void writeInitialShape(int32_t encoding, size_t initialShapeIndex, vrd::SimpleOutputCallbacks& callbacks);
  void writeFeature(int32_t shapeId, const std::shared_ptr<vrdx::Reports>& reports, const wchar_t* initialShapeName,
                    size_t initialShapeIndex, vrd::SimpleOutputCallbacks& callbacks);
  void handOut(const Bytes& buffer, const StatisticsList& stats, const std::wstring& name, size_t initialShapeIndex,
               vrd::SimpleOutputCallbacks& callbacks);

  vrdx::EncodePreparator::PreparationFlags mFlags;
  std::shared_ptr<vrdx::EncodePreparator> mPreparator;
  vrdx::DefaultNamePreparator mNamePreparator;
  vrdx::NamePreparator::NamespaceInfoPtr mMaterialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mMeshNamespace;
  std::unique_ptr<JPEGEncoderCache> mTextureCache;
  double mScale = 1.0;
  std::vector<std::wstring> mLayerUIDs;
  std::vector<bool> mGenerateModels;
  std::vector<int32_t> mEncodeInitialShapes;
  std::vector<int32_t> mFeatureGranularity;
  int32_t mEmitReports = 2;
  bool mWriteLog = false;
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERENCODER_H
