//===- codecs/fbx/fbxio/BinaryWriter.cpp - Binary FBX 7400 and 7500 --------===//
#include "codecs/fbx/fbxio/BinaryWriter.h"

#include "codecs/fbx/fbxio/ArrayCompression.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/FormatError.h"

#include <cstring>
#include <limits>
#include <unordered_map>

namespace fbxio {

namespace {

// Writes a record tree as binary FBX strictly forwards, which requires each record's size before
// its first byte. writeBinaryDocument picks the version, using fileSize for a dry measurement
// unless 7500 is forced, then an Emitter sends header, records and footer to the sink.
// propertySize and recordSize must agree byte for byte with emitProperty and record, or the end
// offsets point to the wrong place. Both sides share the ArrayPayloads map, keyed by property
// address, so the document must not change or move during the call.
constexpr uint32_t NARROW_VERSION = 7400;
constexpr uint32_t WIDE_VERSION = 7500;

/// The stored bytes of every array, compressed where the encoding asks,
/// made once by the sizing pass and written by the emitting pass.
using ArrayPayloads = std::unordered_map<const Property*, std::string>;

// The view points into the property's own storage and lasts no longer than it. Scalars and strings
// give an empty view.
std::string_view rawArrayBytes(const Property& property) {
  return std::visit(
      [](const auto& v) -> std::string_view {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
          return {};
        else
          return {reinterpret_cast<const char*>(v.data()), v.size() * sizeof(v[0])};
      },
      property.value());
}

bool compresses(const Property& property) {
  switch (property.encoding()) {
  case ArrayEncoding::Raw: return false;
  case ArrayEncoding::Zlib: return true;
  case ArrayEncoding::Automatic: return rawArrayBytes(property).size() > ARRAY_COMPRESSION_THRESHOLD;
  }
  return false;
}

// Counts the type letter plus the value: the string "abc" takes 1 + 4 + 3 = 8 bytes. For arrays it
// also fills the payload that emitProperty looks up later.
uint64_t propertySize(const Property& property, ArrayPayloads& payloads) {
  switch (property.type()) {
  case PropertyType::Int16: return 1 + 2;
  case PropertyType::Bool: return 1 + 1;
  case PropertyType::Int32:
  case PropertyType::Float: return 1 + 4;
  case PropertyType::Double:
  case PropertyType::Int64: return 1 + 8;
  case PropertyType::String:
  case PropertyType::Raw:
    if (property.asString().size() > std::numeric_limits<uint32_t>::max())
      throw FormatError("a string property exceeds 4 GiB");
    return 1 + 4 + property.asString().size();
  case PropertyType::BoolArray:
  case PropertyType::Int32Array:
  case PropertyType::Int64Array:
  case PropertyType::FloatArray:
  case PropertyType::DoubleArray: {
    if (property.elementCount() > std::numeric_limits<uint32_t>::max())
      throw FormatError("an array exceeds 2^32 elements");
    std::string_view bytes = rawArrayBytes(property);
    // A record is measured again for every ancestor that is written, so the map spares the array
    // from being compressed each time.
    auto [it, inserted] = payloads.try_emplace(&property);
    if (inserted)
      it->second = compresses(property) ? compressArray(bytes) : std::string(bytes);
    if (it->second.size() > std::numeric_limits<uint32_t>::max())
      throw FormatError("an array exceeds 4 GiB");
    // The 12 bytes are the element count, encoding and stored length, four bytes each.
    return 1 + 12 + it->second.size();
  }
  }
  return 0;
}

bool writesNullRecord(const Record& record) {
  return !record.children.empty() || record.properties.empty();
}

class Emitter {
public:
  Emitter(const ByteSink& sink, uint32_t version, ArrayPayloads& payloads)
      : mSink(sink), mWide(version >= FIRST_WIDE_VERSION), mHeader(recordHeaderSize(version)), mPayloads(payloads) {}

  uint64_t propertiesSize(const Record& record) {
    uint64_t size = 0;
    for (const Property& property : record.properties)
      size += propertySize(property, mPayloads);
    return size;
  }

  // In the 7400 layout, a record "A" with one int32 takes 13 + 1 + 5 = 19 bytes. A parent "P"
  // holding just that child takes 13 + 1 + 19 + 13 = 46, the last 13 being its null record.
  uint64_t recordSize(const Record& record) {
    if (record.name.size() > 255)
      throw FormatError("record name \"" + record.name.substr(0, 32) + "...\" exceeds 255 bytes");
    uint64_t size = mHeader + record.name.size() + propertiesSize(record);
    for (const Record& child : record.children)
      size += recordSize(child);
    return size + (writesNullRecord(record) ? mHeader : 0);
  }

  void bytes(std::string_view data) {
    mSink(data);
    mOffset += data.size();
  }
  template <typename T> void scalar(T value) {
    char buffer[sizeof(T)];
    std::memcpy(buffer, &value, sizeof(T));
    bytes({buffer, sizeof(T)});
  }
  void field(uint64_t value) {
    if (mWide)
      scalar<uint64_t>(value);
    else
      scalar<uint32_t>(static_cast<uint32_t>(value));
  }
  void nullRecord() { bytes(std::string(mHeader, '\0')); }
  uint64_t offset() const { return mOffset; }

  void record(const Record& r) {
    // Must run before anything is emitted: mOffset is still the record's start, recordSize rejects
    // names too long for the length byte, and it creates the payloads that emitProperty needs.
    const uint64_t end = mOffset + recordSize(r);
    field(end);
    field(r.properties.size());
    field(propertiesSize(r));
    scalar<uint8_t>(static_cast<uint8_t>(r.name.size()));
    bytes(r.name);
    for (const Property& property : r.properties)
      emitProperty(property);
    for (const Record& child : r.children)
      record(child);
    if (writesNullRecord(r))
      nullRecord();
  }

private:
  void emitProperty(const Property& property) {
    scalar<char>(static_cast<char>(property.type()));
    std::visit(
        [this, &property](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>) {
            scalar<uint8_t>(v ? 1 : 0);
          } else if constexpr (std::is_arithmetic_v<T>) {
            scalar<T>(v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            scalar<uint32_t>(static_cast<uint32_t>(v.size()));
            bytes(v);
          } else {
            // at() throws if the property was never measured, so sizing has to come first.
            const std::string& stored = mPayloads.at(&property);
            scalar<uint32_t>(static_cast<uint32_t>(v.size()));
            // compresses gives the same answer as during sizing, so the flag matches the stored
            // bytes.
            scalar<uint32_t>(compresses(property) ? 1 : 0);
            scalar<uint32_t>(static_cast<uint32_t>(stored.size()));
            bytes(stored);
          }
        },
        property.value());
  }

  const ByteSink& mSink;
  bool mWide;
  size_t mHeader;
  ArrayPayloads& mPayloads;
  uint64_t mOffset = 0;
};

uint64_t fileSize(const Document& document, uint32_t version, ArrayPayloads& payloads) {
  // A named variable is needed because Emitter keeps a reference to its sink; a temporary would be
  // gone after construction.
  ByteSink none = [](std::string_view) {};
  Emitter sizing(none, version, payloads);
  uint64_t size = BINARY_HEADER_SIZE + recordHeaderSize(version);
  for (const Record& record : document.records)
    size += sizing.recordSize(record);
  size += FOOTER_ID.size();
  // An empty 7400 document reaches 27 + 13 + 16 = 56 bytes after the id, pads 8 to reach 64, and
  // ends at 204.
  return size + footerPadding(size) + 4 + FOOTER_ZERO_RUN + FOOTER_MAGIC.size();
}

} // namespace

uint32_t writeBinaryDocument(const Document& document, const ByteSink& sink, const BinaryWriteOptions& options) {
  ArrayPayloads payloads;
  uint32_t version = options.forceVersion7500 ? WIDE_VERSION : NARROW_VERSION;
  // Payloads do not depend on the version, so those made while measuring serve either layout. With
  // 7500 forced, the measurement is skipped and recordSize fills the map record by record.
  if (version == NARROW_VERSION && fileSize(document, NARROW_VERSION, payloads) > std::numeric_limits<uint32_t>::max())
    version = WIDE_VERSION;
  Emitter emitter(sink, version, payloads);
  emitter.bytes(BINARY_MAGIC);
  emitter.scalar<uint32_t>(version);
  for (const Record& record : document.records)
    emitter.record(record);
  emitter.nullRecord();
  emitter.bytes(FOOTER_ID);
  // The offset must be taken after FOOTER_ID is out, as the padding is computed from that
  // position.
  emitter.bytes(std::string(footerPadding(emitter.offset()), '\0'));
  emitter.scalar<uint32_t>(version);
  emitter.bytes(std::string(FOOTER_ZERO_RUN, '\0'));
  emitter.bytes(FOOTER_MAGIC);
  return version;
}

std::string writeBinaryDocument(const Document& document, const BinaryWriteOptions& options) {
  std::string out;
  writeBinaryDocument(
      document, [&out](std::string_view part) { out.append(part); }, options);
  return out;
}

} // namespace fbxio
