//===- codecs/i3s/FeatureData.h - The features document and geometry buffer
#ifndef VRD_CODECS_I3S_FEATUREDATA_H
#define VRD_CODECS_I3S_FEATUREDATA_H

#include "codecs/i3s/JsonWriter.h"

#include <memory>
#include <string>

namespace i3s {

class I3sMesh;
class TreeNode;

/// The features of a node and their geometry, written as "features/0.json"
/// and "geometries/0.bin" below the node.
class FeatureData : public JsonElement {
public:
  FeatureData(TreeNode& node, std::shared_ptr<I3sMesh> mesh) : mNode(&node), mMesh(std::move(mesh)) {}

  void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) override;
  std::wstring getPath() const override;
  std::wstring getFileName() const override { return L"0.json"; }

  TreeNode* mNode;
  std::shared_ptr<I3sMesh> mMesh;
  bool reduced = false;
  double droppedDiameter = 0.0;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_FEATUREDATA_H
