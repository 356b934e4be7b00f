//===- codecs/i3s/AttributeSerializers.cpp - Field buffers and descriptions ===//
#include "codecs/i3s/AttributeSerializers.h"

#include "codecs/i3s/FieldStatistics.h"
#include "codecs/i3s/JsonWriter.h"

#include "util/StringConversion.h"
#include "vrdx/Reports.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace i3s {

namespace {

// Encodes one field's values for a list of features as a binary buffer and writes the JSON that
// describes this buffer, its domain and its statistics. Every buffer begins with the element count
// and holds one element per feature in input order, with a placeholder where a feature has no
// value, so positions agree between the buffers of a node. A change to the layout in serialize
// needs the matching change in writeStorageInfo of the same class. Statistics arrive already
// counted and are only ordered and written here. The double and string lists of frequent values
// stop at this limit.
constexpr size_t MOST_FREQUENT_LIMIT = 500;

// Little-endian on every host the system builds for (x86-64, aarch64):
// the values are copied as they are in memory.
template <typename T> void appendValue(std::vector<uint8_t>& buffer, T value) {
  // Grows the buffer first and then copies bytes, so the position needs no alignment for T.
  // Callers name T explicitly, because it decides how many bytes are written.
  const size_t at = buffer.size();
  buffer.resize(at + sizeof(T));
  std::memcpy(buffer.data() + at, &value, sizeof(T));
}

// Overwrites bytes that already exist: at + sizeof(T) must not exceed the buffer's size, so
// callers size the buffer beforehand.
template <typename T> void putValue(std::vector<uint8_t>& buffer, size_t at, T value) {
  std::memcpy(buffer.data() + at, &value, sizeof(T));
}

// The first entry of \p list named exactly \p name, or null.
template <typename Entries>
const typename Entries::value_type* findEntry(const Entries& list, const std::wstring& name) {
  // A linear search that skips null names before dereferencing them. The result points into the
  // list and is valid only as long as the list is not changed.
  for (const auto& entry : list)
    if (entry.first != nullptr && *entry.first == name)
      return &entry;
  return nullptr;
}

void writeKey(JsonWriter& json, const char* key) {
  json.writeString(key);
}

void writeText(JsonWriter& json, const char* key, const char* value) {
  json.writeString(key);
  json.writeString(value);
}

void writeUtf8(JsonWriter& json, const std::wstring& text) {
  json.writeString(util::toUTF8FromUTF16(text));
}

// {"valueType": <type>, ["encoding": "UTF-8",] "valuesPerElement": 1}
void writeValueDescriptor(JsonWriter& json, const char* key, const char* valueType, bool utf8 = false) {
  writeKey(json, key);
  json.startObject();
  writeText(json, "valueType", valueType);
  if (utf8)
    writeText(json, "encoding", "UTF-8");
  writeKey(json, "valuesPerElement");
  json.writeInt(1);
  json.endObject();
}

// The second property is for strings, whose buffers hold the total byte count of the texts right
// after the element count.
void writeHeader(JsonWriter& json, bool withByteCount) {
  writeKey(json, "header");
  json.startArray();
  json.startObject();
  writeText(json, "property", "count");
  writeText(json, "valueType", "UInt32");
  json.endObject();
  if (withByteCount) {
    json.startObject();
    writeText(json, "property", "attributeValuesByteCount");
    writeText(json, "valueType", "UInt32");
    json.endObject();
  }
  json.endArray();
}

void writeOrdering(JsonWriter& json, std::initializer_list<const char*> entries) {
  writeKey(json, "ordering");
  json.startArray();
  for (const char* entry : entries)
    json.writeString(entry);
  json.endArray();
}

// A count as a JSON integer.
void writeCount(JsonWriter& json, uint64_t count) {
  json.writeUint64(count);
}

// The storage of one value per element: the count header, then the values.
void writeValuesStorage(JsonWriter& json, const char* valueType) {
  writeHeader(json, false);
  writeOrdering(json, {"attributeValues"});
  writeValueDescriptor(json, "attributeValues", valueType);
}

// The count is stored in 32 bits, so a longer list is refused instead of being cut to a wrong
// count.
uint32_t elementCount(const FeatureReports& features) {
  if (features.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("too many features for one attribute buffer");
  return static_cast<uint32_t>(features.size());
}

} // namespace

// --- booleans -----------------------------------------------------------------

std::vector<uint8_t> BoolToDomainSerializer::serialize(const std::wstring& fieldName,
                                                       const FeatureReports& features) const {
  std::vector<uint8_t> buffer;
  buffer.reserve(4 + 4 * features.size());
  appendValue<uint32_t>(buffer, elementCount(features));
  for (const std::shared_ptr<vrdx::Reports>& reports : features) {
    // 0 stands for null reports or a missing entry, which keeps "no value" apart from false. The
    // features true, none, false give the count 3 and the codes 1, 0, -1, 16 bytes in all.
    int32_t code = 0;
    if (reports != nullptr)
      if (const auto* entry = findEntry(reports->mBools, fieldName))
        code = entry->second ? 1 : -1;
    appendValue<int32_t>(buffer, code);
  }
  return buffer;
}

void BoolToDomainSerializer::writeStorageInfo(JsonWriter& json) const {
  writeValuesStorage(json, "Int32");
}

void BoolToDomainSerializer::writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const {
  // The rest of the total after the true and false values. With a total of 10, 4 true and 3 false,
  // 3 are unknown. The min keeps the unsigned subtraction from wrapping: a total of 5 with 7
  // counted values gives 0.
  const uint64_t unknown =
      statistics.totalCount - std::min(statistics.totalCount, statistics.trueCount + statistics.falseCount);
  // (count, code), written largest first: by count, then by code.
  std::pair<uint64_t, int32_t> frequencies[] = {{statistics.trueCount, 1}, {statistics.falseCount, -1}, {unknown, 0}};
  // Sorted ascending and read backwards below, so equal counts put the larger code first. With 4
  // true, 3 false and 3 unknown the order is 1, 0, -1.
  std::sort(std::begin(frequencies), std::end(frequencies));
  json.startObject();
  writeKey(json, "stats");
  json.startObject();
  writeKey(json, "totalValuesCount");
  writeCount(json, statistics.totalCount);
  writeKey(json, "mostFrequentValues");
  json.startArray();
  for (auto it = std::rbegin(frequencies); it != std::rend(frequencies); ++it) {
    json.startObject();
    writeKey(json, "value");
    json.writeInt(it->second);
    writeKey(json, "count");
    writeCount(json, it->first);
    json.endObject();
  }
  json.endArray();
  writeKey(json, "histogram");
  json.startObject();
  writeKey(json, "minimum");
  json.writeInt(-1);
  writeKey(json, "maximum");
  json.writeInt(1);
  writeKey(json, "counts");
  json.startArray();
  // The three bins follow the codes from minimum to maximum: -1, 0, 1.
  writeCount(json, statistics.falseCount);
  writeCount(json, unknown);
  writeCount(json, statistics.trueCount);
  json.endArray();
  json.endObject();
  json.endObject();
  json.endObject();
}

void BoolToDomainSerializer::writeDomain(JsonWriter& json, const std::string& fieldName) const {
  writeKey(json, "domain");
  json.startObject();
  writeText(json, "type", "codedValue");
  writeKey(json, "name");
  json.writeString(fieldName);
  writeText(json, "fieldType", "ostrellFieldTypeInteger");
  writeKey(json, "codedValues");
  json.startArray();
  // These codes must stay the ones that serialize stores and writeStatistics reports, since they
  // are what gives the stored numbers a name.
  for (const auto& [name, code] : {std::pair<const char*, int32_t>{"Disabled", -1}, {"Unknown", 0}, {"Enabled", 1}}) {
    json.startObject();
    writeText(json, "name", name);
    writeKey(json, "code");
    json.writeInt(code);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

// --- doubles ------------------------------------------------------------------

std::vector<uint8_t> DoubleSerializer::serialize(const std::wstring& fieldName, const FeatureReports& features) const {
  std::vector<uint8_t> buffer;
  buffer.reserve(8 + 8 * features.size());
  appendValue<uint32_t>(buffer, elementCount(features));
  // The filler after the 4-byte count puts each 8-byte value at a multiple of 8 from the start of
  // the buffer: feature i is found at 8 + 8 * i.
  appendValue<uint32_t>(buffer, 0); // the values start at offset 8
  for (const std::shared_ptr<vrdx::Reports>& reports : features) {
    // NaN marks a feature without a value. Skipping the feature instead would shift all later
    // values to the wrong feature, and 0 could not be told from a real value.
    double value = std::numeric_limits<double>::quiet_NaN();
    if (reports != nullptr)
      if (const auto* entry = findEntry(reports->mFloats, fieldName))
        value = entry->second;
    appendValue<double>(buffer, value);
  }
  return buffer;
}

void DoubleSerializer::writeStorageInfo(JsonWriter& json) const {
  writeValuesStorage(json, "Float64");
}

void DoubleSerializer::writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const {
  json.startObject();
  writeKey(json, "stats");
  json.startObject();
  if (statistics.numericCounts.empty()) {
    // Without a (finite) value there is no minimum, maximum or average: the
    // document says so by leaving them out.
    writeKey(json, "sum");
    json.writeInt(0);
    writeKey(json, "histogram");
    json.startObject();
    writeKey(json, "minimum");
    json.writeInt(0);
    writeKey(json, "maximum");
    json.writeInt(0);
    writeKey(json, "counts");
    json.startArray();
    // Takes the number of zeros from the analyzer's own constant, so this branch follows a change
    // of the bin count.
    for (size_t i = 0; i < FloatAnalyzer::FixedHistogram::BINS; ++i)
      json.writeInt(0);
    json.endArray();
    json.endObject();
    writeKey(json, "mostFrequentValues");
    json.startArray();
    json.endArray();
    json.endObject();
    json.endObject();
    // Leaves before the analyzer is built, which therefore never gets an empty set of counts.
    return;
  }
  // Built once from the counted values; the summary, the histogram and the frequent values below
  // all read from it, so they describe the same data.
  const FloatAnalyzer analyzer(statistics.numericCounts);
  const std::pair<const char*, double> summary[] = {
      {"min", analyzer.minimum}, {"max", analyzer.maximum},       {"sum", analyzer.sum},
      {"avg", analyzer.average}, {"variance", analyzer.variance}, {"stddev", analyzer.standardDeviation}};
  for (const auto& [key, value] : summary) {
    writeKey(json, key);
    json.writeDouble(value);
  }
  writeKey(json, "histogram");
  json.startObject();
  writeKey(json, "minimum");
  json.writeDouble(analyzer.minimum);
  writeKey(json, "maximum");
  json.writeDouble(analyzer.maximum);
  writeKey(json, "counts");
  json.startArray();
  for (const uint64_t count : analyzer.histogram.getCounts())
    writeCount(json, count);
  json.endArray();
  json.endObject();
  writeKey(json, "mostFrequentValues");
  json.startArray();
  size_t written = 0;
  // Each pair holds the count first and the value second. The list is read from its back and ends
  // at the limit or at its last pair, whichever comes first.
  for (auto it = analyzer.frequencies.rbegin(); it != analyzer.frequencies.rend() && written < MOST_FREQUENT_LIMIT;
       ++it, ++written) {
    json.startObject();
    writeKey(json, "value");
    json.writeDouble(it->second);
    writeKey(json, "count");
    writeCount(json, it->first);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.endObject();
}

// --- strings ------------------------------------------------------------------

std::vector<uint8_t> StringSerializer::serialize(const std::wstring& fieldName, const FeatureReports& features) const {
  // The layout is the count at 0, the total text size at 4, one byte count per feature from 8,
  // then the texts. For "ab", no value and "c" the byte counts are 3, 1 and 2, the total is 6 and
  // the buffer has 8 + 12 + 6 = 26 bytes.
  const uint32_t count = elementCount(features);
  // The byte counts go straight into the buffer, the texts after them into
  // one string that is appended at the end.
  std::vector<uint8_t> buffer(8 + 4 * static_cast<size_t>(count));
  std::string values;
  // Only a guess of 8 bytes per text to save reallocations; longer texts still fit, as the string
  // grows.
  values.reserve(8 * static_cast<size_t>(count));
  for (size_t i = 0; i < features.size(); ++i) {
    const size_t before = values.size();
    if (const std::shared_ptr<vrdx::Reports>& reports = features[i])
      if (const auto* entry = findEntry(reports->mStrings, fieldName))
        if (entry->second != nullptr)
          values += util::toUTF8FromUTF16(*entry->second);
    // The terminator is part of the byte count, so a missing text and an empty one both take one
    // zero byte with a count of 1.
    values.push_back('\0');
    putValue<uint32_t>(buffer, 8 + 4 * i, static_cast<uint32_t>(values.size() - before));
  }
  // Checking the sum once after the loop also covers the counts narrowed inside it, because no
  // single text is longer than the sum. A buffer with a cut count is never returned, since this
  // throws first.
  if (values.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("the strings of one attribute buffer exceed 4 GiB");
  putValue<uint32_t>(buffer, 0, count);
  putValue<uint32_t>(buffer, 4, static_cast<uint32_t>(values.size()));
  buffer.insert(buffer.end(), values.begin(), values.end());
  return buffer;
}

void StringSerializer::writeStorageInfo(JsonWriter& json) const {
  writeHeader(json, true);
  writeOrdering(json, {"attributeByteCounts", "attributeValues"});
  writeValueDescriptor(json, "attributeByteCounts", "UInt32");
  writeValueDescriptor(json, "attributeValues", "String", true);
}

void StringSerializer::writeStatistics(JsonWriter& json, const FieldStatistics& statistics) const {
  // Holds pointers to the map's keys instead of copies of the texts, so the statistics must not
  // change while this list is in use.
  std::vector<std::pair<uint64_t, const std::wstring*>> frequencies;
  frequencies.reserve(statistics.stringCounts.size());
  uint64_t total = 0;
  for (const auto& [text, count] : statistics.stringCounts) {
    // Sums every distinct text, including those that the limit later leaves out of the list.
    total += count;
    frequencies.emplace_back(count, &text);
  }
  // Compares the texts themselves on equal counts; comparing the pointers would make the order
  // depend on memory addresses. Read backwards below, the counts a: 2, b: 2, c: 1 come out as b,
  // a, c.
  std::sort(frequencies.begin(), frequencies.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  json.startObject();
  writeKey(json, "stats");
  json.startObject();
  writeKey(json, "totalValuesCount");
  writeCount(json, total);
  writeKey(json, "mostFrequentValues");
  json.startArray();
  size_t written = 0;
  for (auto it = frequencies.rbegin(); it != frequencies.rend() && written < MOST_FREQUENT_LIMIT; ++it, ++written) {
    json.startObject();
    writeKey(json, "value");
    writeUtf8(json, *it->second);
    writeKey(json, "count");
    writeCount(json, it->first);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.endObject();
}

// --- object ids ---------------------------------------------------------------

std::vector<uint8_t> UInt32Serializer::serialize(const std::wstring&, const FeatureReports&) const {
  // Object ids come from the storage's id list and not from reports, so this override only rejects
  // the call; serializeObjectIds does the work.
  throw std::runtime_error("UInt32Serializer is not intended for regular serialization use but only for OID "
                           "serialization.");
}

void UInt32Serializer::writeStorageInfo(JsonWriter& json) const {
  writeHeader(json, false);
  writeOrdering(json, {"ObjectIds"});
  writeValueDescriptor(json, "objectIds", "UInt32");
}

// Writes the count at 0 and id i at 4 + 4 * i, so the ids 7 and 9 give 12 bytes holding 2, 7, 9.
// The ids must come in the order of the reports given to the other serializers, because a reader
// matches the buffers by position.
std::vector<uint8_t> UInt32Serializer::serializeObjectIds(const std::vector<uint64_t>& ids) {
  // The same limit as in elementCount, repeated because that helper takes a list of reports and
  // not of ids.
  if (ids.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("too many features for one attribute buffer");
  std::vector<uint8_t> buffer(4 + 4 * ids.size());
  putValue<uint32_t>(buffer, 0, static_cast<uint32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i)
    putValue<uint32_t>(buffer, 4 + 4 * i, static_cast<uint32_t>(ids[i]));
  return buffer;
}

} // namespace i3s
