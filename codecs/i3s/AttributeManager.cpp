//===- codecs/i3s/AttributeManager.cpp - The attribute fields of a layer --===//
#include "codecs/i3s/AttributeManager.h"

#include "codecs/i3s/AttributeSerializers.h"
#include "codecs/i3s/JsonWriter.h"
#include "codecs/i3s/NotImplemented.h"
#include "codecs/i3s/Writer.h"

#include "util/StringConversion.h"

namespace i3s {

namespace {

std::string fieldKey(uint32_t index) {
  return "f_" + std::to_string(index);
}

} // namespace

AttributeManager::AttributeManager() : mObjectIdSerializer(std::make_unique<UInt32Serializer>()) {
  mSerializers.push_back(std::make_unique<BoolToDomainSerializer>());
  mSerializers.push_back(std::make_unique<DoubleSerializer>());
  mSerializers.push_back(std::make_unique<StringSerializer>());
}

AttributeManager::~AttributeManager() = default;

void AttributeManager::registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& /*types*/) {
  throwNotImplemented("AttributeManager::registerFields");
}

const AttributeSerializer* AttributeManager::findSerializer(uint32_t type) const {
  for (const std::unique_ptr<AttributeSerializer>& serializer : mSerializers)
    if (serializer->acceptsType(type))
      return serializer.get();
  return nullptr;
}

void AttributeManager::writeFields(JsonWriter& json) const {
  if (fields.empty())
    return;
  json.startObject();
  json.writeString("name");
  json.writeString("OID");
  json.writeString("type");
  json.writeString(mObjectIdSerializer->getFieldType());
  json.writeString("alias");
  json.writeString("OBJECTID");
  json.endObject();
  for (const auto& [name, field] : fields) {
    const AttributeSerializer* serializer = findSerializer(field.type);
    if (serializer == nullptr)
      continue;
    const std::string utf8 = util::toUTF8FromUTF16(name);
    json.startObject();
    json.writeString("name");
    json.writeString(utf8);
    json.writeString("type");
    json.writeString(serializer->getFieldType());
    json.writeString("alias");
    json.writeString(utf8);
    serializer->writeDomain(json, utf8);
    json.endObject();
  }
}

void AttributeManager::writeAttributeStorageInfo(JsonWriter& json) const {
  if (fields.empty())
    return;
  writeStorageInfoEntry(json, *mObjectIdSerializer, L"OID", 0);
  for (const auto& [name, field] : fields)
    if (const AttributeSerializer* serializer = findSerializer(field.type))
      writeStorageInfoEntry(json, *serializer, name, field.index);
}

void AttributeManager::writeStatisticsInfo(JsonWriter& json, Writer& writer, const std::wstring& layerPath) const {
  for (const auto& [name, field] : fields)
    if (const AttributeSerializer* serializer = findSerializer(field.type))
      writeStatisticsEntry(json, *serializer, name, field, writer, layerPath);
}

void AttributeManager::writeStorageInfoEntry(JsonWriter& json, const AttributeSerializer& serializer,
                                             const std::wstring& name, uint32_t index) const {
  json.startObject();
  json.writeString("name");
  json.writeString(util::toUTF8FromUTF16(name));
  json.writeString("key");
  json.writeString(fieldKey(index));
  serializer.writeStorageInfo(json);
  json.endObject();
}

void AttributeManager::writeStatisticsEntry(JsonWriter& json, const AttributeSerializer& serializer,
                                            const std::wstring& name, const FieldInfo& field, Writer& writer,
                                            const std::wstring& layerPath) const {
  const std::string key = fieldKey(field.index);
  json.startObject();
  json.writeString("key");
  json.writeString(key);
  json.writeString("name");
  json.writeString(util::toUTF8FromUTF16(name));
  json.writeString("href");
  json.writeString("./statistics/" + key + "/0");
  json.endObject();

  JsonWriter document;
  serializer.writeStatistics(document, field.statistics);
  const std::wstring path = layerPath + L"statistics/" + util::toUTF16FromUTF8(key) + L"/0.json";
  if (!writer.writeText(path, document.getText()))
    throwWriteFailure(path);
}

} // namespace i3s
