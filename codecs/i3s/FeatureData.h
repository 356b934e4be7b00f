//===- codecs/i3s/FeatureData.h - The features document and geometry buffer
#ifndef VRD_CODECS_I3S_FEATUREDATA_H
#define VRD_CODECS_I3S_FEATUREDATA_H

#include "codecs/i3s/JsonWriter.h"

#include <array>
#include <cstdint>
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

/// One attribute of the geometry buffer, as the layer document and the
/// features document describe it.
struct GeometryAttribute {
  uint32_t valuesPerElement;
  const char* valueType;
  const char* bufferName;
  const char* schemaName;
  const char* binding;
};

/// position, normal, uv0, color, region (per vertex), then id and
/// faceRange (per feature), in buffer order.
extern const std::array<GeometryAttribute, 7> GEOMETRY_ATTRIBUTES;
constexpr size_t VERTEX_ATTRIBUTE_COUNT = 5;

/// The layer's "defaultGeometrySchema" object.
void writeGeometrySchema(JsonWriter& json);

/// One member of a "geometryBuffers" entry: the attribute's buffer name
/// mapped to its type, component count and \p binding.
void writeGeometryBufferAttribute(JsonWriter& json, const GeometryAttribute& attribute, const char* binding);

} // namespace i3s

#endif // VRD_CODECS_I3S_FEATUREDATA_H
