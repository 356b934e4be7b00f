//===- codecs/i3s/AttributeSerializers.h - Field buffers and descriptions -===//
//
// One serializer per published field type turns a field's values over the
// features of a node into a binary buffer, describes that buffer in the
// layer document and writes the field's statistics document.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_ATTRIBUTESERIALIZERS_H
#define VRD_CODECS_I3S_ATTRIBUTESERIALIZERS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Reports;
}

namespace i3s {

class JsonWriter;
struct FieldStatistics;

/// The features of one node, in buffer order; a null record has no value in
/// any field.
using FeatureReports = std::vector<std::shared_ptr<vrdx::Reports>>;

class AttributeSerializer {
public:
  virtual ~AttributeSerializer() = default;
  /// The little-endian buffer of field \p fieldName over \p features.
  virtual std::vector<uint8_t> serialize(const std::wstring& fieldName, const FeatureReports& features) const = 0;
  /// Whether the serializer publishes fields of report type \p type.
  virtual bool acceptsType(uint32_t type) const = 0;
  virtual const char* getFieldType() const = 0;
  /// The members of an "attributeStorageInfo" entry, into an open object.
  virtual void writeStorageInfo(JsonWriter& json) const = 0;
  /// The field's statistics document.
  virtual void writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const = 0;
  /// Members added to the field's definition, into an open object.
  virtual void writeDomain(JsonWriter& json, const std::string& fieldName) const = 0;
};

/// Booleans as coded values: 1 true, -1 false, 0 missing.
class BoolToDomainSerializer : public AttributeSerializer {
public:
  std::vector<uint8_t> serialize(const std::wstring& fieldName, const FeatureReports& features) const override;
  bool acceptsType(uint32_t type) const override { return type == 3; }
  const char* getFieldType() const override { return "ostrellFieldTypeInteger"; }
  void writeStorageInfo(JsonWriter& json) const override;
  void writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const override;
  void writeDomain(JsonWriter& json, const std::string& fieldName) const override;
};

/// Float64 values, a quiet NaN where missing.
class DoubleSerializer : public AttributeSerializer {
public:
  std::vector<uint8_t> serialize(const std::wstring& fieldName, const FeatureReports& features) const override;
  bool acceptsType(uint32_t type) const override { return type == 2; }
  const char* getFieldType() const override { return "ostrellFieldTypeDouble"; }
  void writeStorageInfo(JsonWriter& json) const override;
  void writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const override;
  void writeDomain(JsonWriter&, const std::string&) const override {}
};

/// NUL-terminated UTF-8 strings with their byte counts.
class StringSerializer : public AttributeSerializer {
public:
  std::vector<uint8_t> serialize(const std::wstring& fieldName, const FeatureReports& features) const override;
  bool acceptsType(uint32_t type) const override { return type == 1; }
  const char* getFieldType() const override { return "ostrellFieldTypeString"; }
  void writeStorageInfo(JsonWriter& json) const override;
  void writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const override;
  void writeDomain(JsonWriter&, const std::string&) const override {}
};

/// The object ids of a node's features; serves no field of its own.
class UInt32Serializer : public AttributeSerializer {
public:
  /// Throws std::runtime_error: object-id buffers come from
  /// serializeObjectIds.
  std::vector<uint8_t> serialize(const std::wstring& fieldName, const FeatureReports& features) const override;
  bool acceptsType(uint32_t) const override { return false; }
  const char* getFieldType() const override { return "ostrellFieldTypeOID"; }
  void writeStorageInfo(JsonWriter& json) const override;
  void writeStatistics(JsonWriter&, const FieldStatistics&) const override {}
  void writeDomain(JsonWriter&, const std::string&) const override {}

  /// The count, then the low 32 bits of each id.
  static std::vector<uint8_t> serializeObjectIds(const std::vector<uint64_t>& ids);
};

} // namespace i3s

#endif // VRD_CODECS_I3S_ATTRIBUTESERIALIZERS_H
