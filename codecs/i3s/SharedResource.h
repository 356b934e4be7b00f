//===- codecs/i3s/SharedResource.h - The per-node material document -------===//
#ifndef VRD_CODECS_I3S_SHAREDRESOURCE_H
#define VRD_CODECS_I3S_SHAREDRESOURCE_H

#include "codecs/i3s/JsonWriter.h"

#include <memory>
#include <string>

namespace i3s {

class MaterialDefinition;
class TreeNode;

/// "shared/sharedResource.json" below a node: its material and texture in
/// the older per-node form. Writing it stores the node's texture files
/// first.
class SharedResource : public JsonElement {
public:
  SharedResource(TreeNode& node, std::shared_ptr<MaterialDefinition> materialDefinition)
      : node(&node), materialDefinition(std::move(materialDefinition)) {}

  void serialize(JsonWriter& json, Writer& writer, StatisticsRecords& records) override;
  std::wstring getPath() const override;
  std::wstring getFileName() const override { return L"sharedResource.json"; }

  TreeNode* node;
  std::shared_ptr<MaterialDefinition> materialDefinition;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_SHAREDRESOURCE_H
