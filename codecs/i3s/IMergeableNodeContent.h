//===- codecs/i3s/IMergeableNodeContent.h - What the stores see of a content
//
// The features of one initial shape, gathered before the layer's store
// decides which node they end up in. The stores unite contents that share
// a node and finally ask the survivor for its node meshes, one per material
// group.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_IMERGEABLENODECONTENT_H
#define VRD_CODECS_I3S_IMERGEABLENODECONTENT_H

#include "codecs/i3s/AttributeManager.h"

#include "vrd/Attributable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class BoundingBox;
}

namespace i3s {

class I3sMesh;
class MaterialDefinition;

/// One material group of a content: its mesh, the attributes of its
/// features and its material definition.
struct NodeMesh {
  std::shared_ptr<I3sMesh> mesh;
  std::shared_ptr<AttributeManager::AttributeStorage> attributes;
  std::shared_ptr<MaterialDefinition> material;
};

/// Report names and their types: string, float or bool.
using ReportTypes = std::map<std::wstring, vrd::Attributable::PrimitiveType>;

class IMergeableNodeContent {
public:
  virtual ~IMergeableNodeContent() = default;
  /// Takes over the features of \p other.
  virtual void unite(const IMergeableNodeContent& other) = 0;
  /// Builds the node meshes into \p meshes.
  virtual void getMeshes(std::vector<NodeMesh>& meshes) = 0;
  virtual const ReportTypes& getReportTypes() const = 0;
  /// The bytes the content will take, estimated without building anything.
  virtual uint64_t getSizeEstimate() const = 0;
  /// In the model's local frame.
  virtual const vrdx::BoundingBox& getBoundingBox() const = 0;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_IMERGEABLENODECONTENT_H
