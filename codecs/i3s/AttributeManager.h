//===- codecs/i3s/AttributeManager.h - The attribute fields of a layer ----===//
//
// The reports of a layer's features become its attribute fields: one buffer
// per field and node, the field sections of the layer document and one
// statistics document per field.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_ATTRIBUTEMANAGER_H
#define VRD_CODECS_I3S_ATTRIBUTEMANAGER_H

#include "codecs/i3s/FieldStatistics.h"

#include "vrd/Attributable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace i3s {

class AttributeSerializer;
class JsonWriter;
class UInt32Serializer;
class Writer;

class AttributeManager {
public:
  /// The attributes of the features of one node mesh.
  class AttributeStorage;

  /// Makes the object-id serializer and the value serializers in the order
  /// Bool, Double, String.
  AttributeManager();
  ~AttributeManager();
  AttributeManager(const AttributeManager&) = delete;
  AttributeManager& operator=(const AttributeManager&) = delete;

  /// Adds the report names of a content as fields.
  void registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& reportTypes);

  size_t getFieldCount() const { return fields.size(); }
  /// The first value serializer that accepts \p type, or null.
  const AttributeSerializer* findSerializer(uint32_t type) const;
  const UInt32Serializer& getObjectIdSerializer() const { return *mObjectIdSerializer; }

  /// The elements of the layer document's "fields", "attributeStorageInfo"
  /// and "statisticsInfo" arrays, which the caller opens and closes; nothing
  /// at all without fields. writeStatisticsInfo also stores one statistics
  /// document per field under \p layerPath + "statistics/f_<index>/0.json".
  void writeFields(JsonWriter& json) const;
  void writeAttributeStorageInfo(JsonWriter& json) const;
  void writeStatisticsInfo(JsonWriter& json, Writer& writer, const std::wstring& layerPath) const;

  /// One "attributeStorageInfo" element: "name", "key", the storage members.
  void writeStorageInfoEntry(JsonWriter& json, const AttributeSerializer& serializer, const std::wstring& name,
                             uint32_t index) const;
  /// One "statisticsInfo" element, and the field's statistics document.
  void writeStatisticsEntry(JsonWriter& json, const AttributeSerializer& serializer, const std::wstring& name,
                            const FieldInfo& field, Writer& writer, const std::wstring& layerPath) const;

  /// The fields by name; the map order is the order of every field list.
  FieldTable fields;

private:
  std::unique_ptr<UInt32Serializer> mObjectIdSerializer;
  std::vector<std::unique_ptr<AttributeSerializer>> mSerializers;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_ATTRIBUTEMANAGER_H
