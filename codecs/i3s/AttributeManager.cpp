//===- codecs/i3s/AttributeManager.cpp - The attribute fields of a layer --===//
#include "codecs/i3s/AttributeManager.h"

#include "codecs/i3s/AttributeSerializers.h"
#include "codecs/i3s/JsonWriter.h"
#include "codecs/i3s/Writer.h"

#include "util/StringConversion.h"
#include "vrdx/Reports.h"

#include <stdexcept>

namespace i3s {

namespace {

// Turns the reports of a layer's features into numbered fields, per-node binary buffers and the
// JSON sections that describe them. Fields have to be registered first, because buildStorage
// counts only values whose key is already in the table; the statistics it gathers there are
// written out later by writeStatisticsInfo. The storages it returns keep feature ids and reports
// in entry order, can be merged or reduced, and then feed the node buffers. Buffers, storage
// descriptions and statistics are tied together by the key built here from a field's index, where
// 0 stands for the object ids.
std::string fieldKey(uint32_t index) {
  return "f_" + std::to_string(index);
}

} // namespace

// Tries the plain key first and then counts upwards until a key is free. With "name" and "name_1"
// taken, the loop sets "name_1", finds it taken, sets "name_2" and returns that.
std::wstring makeFeatureNameKey(const std::set<std::wstring>& taken) {
  std::wstring key = L"name";
  for (uint64_t n = 1; taken.count(key) != 0; ++n)
    key = L"name_" + std::to_wstring(n);
  return key;
}

AttributeManager::AttributeManager() : mObjectIdSerializer(std::make_unique<UInt32Serializer>()) {
  mSerializers.push_back(std::make_unique<BoolToDomainSerializer>());
  mSerializers.push_back(std::make_unique<DoubleSerializer>());
  mSerializers.push_back(std::make_unique<StringSerializer>());
}

// Defined here because the header only forward-declares the serializer classes, and unique_ptr
// needs their complete types to delete them.
AttributeManager::~AttributeManager() = default;

void AttributeManager::registerFields(const std::map<std::wstring, vrd::Attributable::PrimitiveType>& reportTypes) {
  for (const auto& [name, type] : reportTypes) {
    const auto found = fields.find(name);
    if (found != fields.end()) {
      // A known name keeps its index and statistics; only a change of type is refused. Fields
      // added earlier in the same call stay registered when this throws.
      if (found->second.type != static_cast<uint32_t>(type))
        throw std::runtime_error("Cannot have two attributes of same name and different type.");
      continue;
    }
    FieldInfo field;
    // Indices start at 1 because 0 belongs to the object ids, and they follow registration order,
    // not map order. If "height" is registered first and "area" in a later call, they get 1 and 2,
    // although "area" is listed first. The numbering stays unique only as long as no field is
    // erased from the table.
    field.index = static_cast<uint32_t>(fields.size() + 1);
    field.type = static_cast<uint32_t>(type);
    fields.emplace(name, std::move(field));
  }
}

std::shared_ptr<AttributeManager::AttributeStorage>
AttributeManager::buildStorage(const std::vector<std::shared_ptr<vrdx::Reports>>& reports,
                               const std::vector<uint64_t>& ids) {
  // Checked before anything is counted, so a refused call leaves the statistics and the set of
  // seen features as they were.
  if (reports.size() != ids.size())
    throw std::invalid_argument("AttributeManager::buildStorage: one reports pointer per feature id expected");
  std::vector<AttributeStorageImpl::Entry> entries;
  entries.reserve(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::shared_ptr<vrdx::Reports>& featureReports = reports[i];
    // A feature split over several node meshes has its values counted once.
    if (mSeenFeatures.insert(ids[i]).second && featureReports != nullptr) {
      for (const auto& [key, value] : featureReports->mBools) {
        if (key == nullptr)
          continue;
        // Values under a key that was not registered are left out of the statistics, but they stay
        // in the reports that the storage holds.
        const auto field = fields.find(*key);
        if (field == fields.end())
          continue;
        if (value)
          ++field->second.statistics.trueCount;
        else
          ++field->second.statistics.falseCount;
      }
      countNumericValues(featureReports->mFloats, fields);
      countStringValues(featureReports->mStrings, fields);
    }
    entries.push_back({ids[i], featureReports});
  }
  for (auto& [name, field] : fields)
    field.statistics.totalCount += ids.size();
  return std::make_shared<AttributeStorageImpl>(std::move(entries));
}

void AttributeManager::writeFeatureAttributes(const AttributeStorage& storage, uint64_t featureId,
                                              JsonWriter& json) const {
  if (fields.empty())
    return;
  json.writeString("attributes");
  json.startArray();
  // The first entry with this id wins. When the id is not in the storage, the pointer stays null
  // and the array is written empty.
  const vrdx::Reports* reports = nullptr;
  for (size_t entry = 0; entry < storage.size(); ++entry)
    if (storage.getFeatureId(entry) == featureId) {
      reports = storage.getReports(entry).get();
      break;
    }
  if (reports != nullptr) {
    // Leaves the object open after the "value" key: each loop below writes a value of its own type
    // and then closes the object.
    const auto writeName = [&json](const vrdx::ReportText& key) {
      json.startObject();
      json.writeString("name");
      json.writeString(key != nullptr ? util::toUTF8FromUTF16(*key) : std::string());
      json.writeString("value");
    };
    for (const auto& [key, value] : reports->mBools) {
      writeName(key);
      json.writeBool(value);
      json.endObject();
    }
    for (const auto& [key, value] : reports->mFloats) {
      writeName(key);
      json.writeDouble(value);
      json.endObject();
    }
    for (const auto& [key, value] : reports->mStrings) {
      writeName(key);
      json.writeString(value != nullptr ? util::toUTF8FromUTF16(*value) : std::string());
      json.endObject();
    }
  }
  json.endArray();
}

namespace {

void storeNodeBuffer(Writer& writer, JsonWriter& json, const std::wstring& nodePath, uint32_t index,
                     const std::vector<uint8_t>& buffer) {
  // For index 3 the key is "f_3", the file goes to nodePath + "attributes/f_3/0.bin" and the
  // reference reads "./attributes/f_3/0", without the extension.
  const std::string key = fieldKey(index);
  const std::wstring path = nodePath + L"attributes/" + util::toUTF16FromUTF8(key) + L"/0.bin";
  // A compressing writer answers the compressed count: only nothing written
  // is a failure here (the writers throw on their own failures).
  if (writer.writeBinary(path, buffer.data(), buffer.size(), true) == 0 && !buffer.empty())
    throwWriteFailure(path);
  // The reference is added only after the buffer was stored, so a failed write leaves no entry for
  // it in the array.
  json.startObject();
  json.writeString("href");
  json.writeString("./attributes/" + key + "/0");
  json.endObject();
}

} // namespace

void AttributeManager::writeNodeAttributes(const AttributeStorage& storage, JsonWriter& json, Writer& writer,
                                           const std::wstring& nodePath) const {
  if (fields.empty())
    return;
  // Ids and reports are copied in the same entry order, which makes element i of every buffer of
  // this node belong to the same feature.
  std::vector<uint64_t> ids;
  FeatureReports reports;
  ids.reserve(storage.size());
  reports.reserve(storage.size());
  for (size_t entry = 0; entry < storage.size(); ++entry) {
    ids.push_back(storage.getFeatureId(entry));
    reports.push_back(storage.getReports(entry));
  }
  storeNodeBuffer(writer, json, nodePath, 0, UInt32Serializer::serializeObjectIds(ids));
  // A field whose type no serializer accepts gets no buffer, yet it keeps its index.
  // writeAttributeStorageInfo uses the same test, so the descriptions and the stored buffers name
  // the same keys.
  for (const auto& [name, field] : fields)
    if (const AttributeSerializer* serializer = findSerializer(field.type))
      storeNodeBuffer(writer, json, nodePath, field.index, serializer->serialize(name, reports));
}

void AttributeManager::writeFieldInfos(JsonWriter& json) const {
  const auto writeInfo = [&json](const std::string& name, const std::string& label, bool visible) {
    json.startObject();
    json.writeString("fieldName");
    json.writeString(name);
    json.writeString("label");
    json.writeString(label);
    json.writeString("visible");
    json.writeBool(visible);
    json.endObject();
  };
  // Written without the empty-table check of the other sections, so the hidden object-id entry
  // appears even when there are no fields.
  writeInfo("OID", "OBJECTID", false);
  for (const auto& [name, field] : fields) {
    const std::string utf8 = util::toUTF8FromUTF16(name);
    writeInfo(utf8, utf8, true);
  }
}

std::string AttributeManager::makePopupTitle() const {
  // Only float and bool names can block the key, since the feature name is itself a string report.
  // A bool field called "name" therefore gives "name_1", while a string field called "name" leaves
  // the result at "name".
  std::set<std::wstring> taken;
  for (const auto& [name, field] : fields)
    if (field.type == vrd::Attributable::PT_FLOAT || field.type == vrd::Attributable::PT_BOOL)
      taken.insert(name);
  return util::toUTF8FromUTF16(makeFeatureNameKey(taken));
}

// Asks the serializers in the order the constructor added them. The manager keeps ownership of the
// result, and callers take null as "do not publish this field".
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
    // Called while the field's object is still open, so that the domain of a bool field becomes a
    // member of that field.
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
  // The serializer adds its members to the object opened above and must leave it open for the
  // endObject that follows.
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

  // The statistics go into a writer of their own, because they form a separate document while json
  // is still inside the layer's array. The reference is already in json when the store fails, so
  // json is incomplete after the throw.
  JsonWriter document;
  serializer.writeStatistics(document, field.statistics);
  const std::wstring path = layerPath + L"statistics/" + util::toUTF16FromUTF8(key) + L"/0.json";
  if (!writer.writeText(path, document.getText()))
    throwWriteFailure(path);
}

// Counts from mEntries, because the parameter has been moved from by the time the body runs.
AttributeStorageImpl::AttributeStorageImpl(std::vector<Entry> entries) : mEntries(std::move(entries)) {
  for (const Entry& entry : mEntries)
    ++mIdCounts[entry.featureId];
}

void AttributeStorageImpl::merge(const AttributeStorage& other) {
  const size_t count = other.size();
  for (size_t entry = 0; entry < count; ++entry) {
    const uint64_t id = other.getFeatureId(entry);
    // Looking up an unknown id inserts it with a count of 0, which marks it as new. Setting it to
    // 1 before the append also drops repeats within other: merging ids 1, 2, 2 into a storage
    // holding 1 appends a single 2.
    uint32_t& seen = mIdCounts[id];
    if (seen != 0)
      continue;
    seen = 1;
    mEntries.push_back({id, other.getReports(entry)});
  }
}

void AttributeStorageImpl::remove(uint64_t featureId) {
  const auto counted = mIdCounts.find(featureId);
  if (counted == mIdCounts.end())
    return;
  for (auto entry = mEntries.begin(); entry != mEntries.end(); ++entry)
    if (entry->featureId == featureId) {
      // The erase invalidates the loop's iterator, so the loop has to end here.
      mEntries.erase(entry);
      break;
    }
  // The id leaves the index only with its last entry. After one removal from a storage holding id
  // 5 twice, the count is 1 and merge still skips 5; after the second, merge can add it again.
  if (--counted->second == 0)
    mIdCounts.erase(counted);
}

std::shared_ptr<AttributeManager::AttributeStorage> AttributeStorageImpl::clone() const {
  // The constructor gets a copy of the entries and rebuilds the id index from it. Both storages
  // share the Reports objects, but adding or removing entries in one does not affect the other.
  return std::make_shared<AttributeStorageImpl>(mEntries);
}

} // namespace i3s
