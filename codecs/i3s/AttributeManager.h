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

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrdx {
class Reports;
}

namespace i3s {

class AttributeSerializer;
class JsonWriter;
class UInt32Serializer;
class Writer;

/// The key of the string report that carries a feature's name: "name",
/// else "name_<n>" for the smallest n >= 1 not in \p taken (the keys of
/// the bool and float reports or fields).
std::wstring makeFeatureNameKey(const std::set<std::wstring>& taken);

class AttributeManager {
public:
  /// The attributes of the features of one node mesh: feature ids and
  /// their reports, in entry order.
  class AttributeStorage {
  public:
    virtual ~AttributeStorage() = default;
    /// Appends the entries of \p other whose ids are not here yet.
    virtual void merge(const AttributeStorage& other) = 0;
    /// Erases the first entry of \p featureId; keeps the others' order.
    virtual void remove(uint64_t featureId) = 0;
    virtual std::shared_ptr<AttributeStorage> clone() const = 0;
    virtual size_t size() const = 0;
    virtual uint64_t getFeatureId(size_t entry) const = 0;
    /// May be null.
    virtual const std::shared_ptr<vrdx::Reports>& getReports(size_t entry) const = 0;
  };

  /// Makes the object-id serializer and the value serializers in the order
  /// Bool, Double, String.
  AttributeManager();
  ~AttributeManager();
  AttributeManager(const AttributeManager&) = delete;
  AttributeManager& operator=(const AttributeManager&) = delete;

  /// Adds the report names of a content as fields.
  void registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& reportTypes);

  /// Counts the values of the features not seen before and every field's
  /// total; the storage holds (ids[i], reports[i]) in input order.
  std::shared_ptr<AttributeStorage> buildStorage(const std::vector<std::shared_ptr<vrdx::Reports>>& reports,
                                                 const std::vector<uint64_t>& ids);

  /// The "attributes" member of one feature of a features document; nothing
  /// without fields.
  void writeFeatureAttributes(const AttributeStorage& storage, uint64_t featureId, JsonWriter& json) const;
  /// Stores the object-id buffer and one buffer per published field under
  /// \p nodePath + "attributes/f_<index>/0.bin" and lists their references
  /// in the open array of \p json; nothing without fields.
  void writeNodeAttributes(const AttributeStorage& storage, JsonWriter& json, Writer& writer,
                           const std::wstring& nodePath) const;
  /// The elements of the open "fieldInfos" array: OID, then every field.
  void writeFieldInfos(JsonWriter& json) const;
  /// The key of the string report that carries the feature name (UTF-8).
  std::string makePopupTitle() const;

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
  std::set<uint64_t> mSeenFeatures;
  std::unique_ptr<UInt32Serializer> mObjectIdSerializer;
  std::vector<std::unique_ptr<AttributeSerializer>> mSerializers;
};

/// The storage of the attribute manager: entries in order, with an id index
/// so that merging many storages stays linear.
class AttributeStorageImpl : public AttributeManager::AttributeStorage {
public:
  struct Entry {
    uint64_t featureId = 0;
    std::shared_ptr<vrdx::Reports> reports;
  };

  AttributeStorageImpl() = default;
  explicit AttributeStorageImpl(std::vector<Entry> entries);

  void merge(const AttributeStorage& other) override;
  void remove(uint64_t featureId) override;
  std::shared_ptr<AttributeStorage> clone() const override;
  size_t size() const override { return mEntries.size(); }
  uint64_t getFeatureId(size_t entry) const override { return mEntries[entry].featureId; }
  const std::shared_ptr<vrdx::Reports>& getReports(size_t entry) const override { return mEntries[entry].reports; }
  const std::vector<Entry>& getEntries() const { return mEntries; }

private:
  std::vector<Entry> mEntries;
  /// Ids with their number of entries (a storage built from a repeated id
  /// holds it more than once).
  std::unordered_map<uint64_t, uint32_t> mIdCounts;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_ATTRIBUTEMANAGER_H
