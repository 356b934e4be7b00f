//===- codecs/i3s/AttributeManager.h - The attribute fields of a layer ----===//
//
// The reports of a layer's features become its attribute fields: one buffer
// per field and node, the field sections of the layer document and one
// statistics document per field.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_ATTRIBUTEMANAGER_H
#define VRD_CODECS_I3S_ATTRIBUTEMANAGER_H

#include "vrd/Attributable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Reports;
}

namespace i3s {

class JsonWriter;
class Writer;

class AttributeManager {
public:
  /// The attributes of the features of one node mesh.
  class AttributeStorage;

  AttributeManager();
  ~AttributeManager();
  AttributeManager(const AttributeManager&) = delete;
  AttributeManager& operator=(const AttributeManager&) = delete;

  /// Adds the report names of a content as fields.
  void registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& reportTypes);
};

} // namespace i3s

#endif // VRD_CODECS_I3S_ATTRIBUTEMANAGER_H
