//===- codecs/fbx/fbxio/BinaryReader.cpp - Binary FBX 7.1 to 7.7 -----------===//
#include "codecs/fbx/fbxio/BinaryReader.h"

#include "codecs/fbx/fbxio/ArrayCompression.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/FormatError.h"

#include <cstring>

namespace fbxio {

namespace {

// Walks binary FBX from front to back in one pass and builds the record tree. readBinaryDocument
// checks the magic and the version, which fixes the width of the offset fields, then calls
// readRecord until the top-level null record. readRecord recurses for children and leaves values
// to readProperty and readArray. They share one BinaryCursor by reference, so each call must leave
// it just past what it consumed. The cursor checks the bytes left before it advances, and faults
// surface as FormatError.
class BinaryCursor {
public:
  BinaryCursor(std::string_view bytes, uint32_t version) : mBytes(bytes), mWide(version >= FIRST_WIDE_VERSION) {}

  uint64_t offset() const { return mOffset; }
  uint64_t size() const { return mBytes.size(); }
  uint64_t left() const { return mBytes.size() - mOffset; }
  bool wide() const { return mWide; }

  [[noreturn]] void fail(const std::string& what) const {
    throw FormatError(what + " at byte " + std::to_string(mOffset));
  }

  void need(uint64_t count, const char* what) const {
    // Comparing with what is left, instead of adding count to the offset, cannot wrap even for a
    // huge 64-bit count.
    if (count > left())
      fail(std::string("truncated ") + what + " (" + std::to_string(count) + " bytes needed, " +
           std::to_string(left()) + " left)");
  }

  std::string_view take(uint64_t count, const char* what) {
    need(count, what);
    std::string_view part = mBytes.substr(static_cast<size_t>(mOffset), static_cast<size_t>(count));
    mOffset += count;
    return part;
  }

  template <typename T> T scalar(const char* what) {
    T value;
    // Values sit at arbitrary offsets in the file, so they are copied out rather than read through
    // a cast pointer, which could be misaligned.
    std::memcpy(&value, take(sizeof(T), what).data(), sizeof(T));
    return value;
  }

  uint64_t field(const char* what) { return mWide ? scalar<uint64_t>(what) : scalar<uint32_t>(what); }

private:
  std::string_view mBytes;
  uint64_t mOffset = 0;
  bool mWide;
};

template <typename T> std::vector<T> decodeElements(std::string_view data) {
  std::vector<T> values(data.size() / sizeof(T));
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty())
    std::memcpy(values.data(), data.data(), values.size() * sizeof(T));
  return values;
}

// Three uint32 fields precede the data: element count, encoding and stored byte count. Three raw
// int32 values declare 3, 0 and 12.
Property readArray(BinaryCursor& cursor, PropertyType type) {
  const uint32_t length = cursor.scalar<uint32_t>("array length");
  const uint32_t encoding = cursor.scalar<uint32_t>("array encoding");
  const uint32_t stored = cursor.scalar<uint32_t>("array stored length");
  // Widened before multiplying, because a 32-bit product could wrap and make a huge count look
  // small.
  const uint64_t rawSize = uint64_t{length} * arrayElementSize(type);
  std::string inflated;
  std::string_view data;
  if (encoding == 0) {
    if (stored != rawSize)
      cursor.fail("a raw array of " + std::to_string(length) + " elements declares " + std::to_string(stored) +
                  " bytes");
    data = cursor.take(stored, "array data");
  } else if (encoding == 1) {
    cursor.need(stored, "compressed array");
    // Ties the declared size to the bytes really present, so that a few bytes cannot ask
    // inflateArray for gigabytes.
    if (rawSize > uint64_t{stored} * MAX_INFLATE_RATIO + 64)
      cursor.fail("a compressed array of " + std::to_string(stored) + " bytes cannot expand to the declared " +
                  std::to_string(rawSize));
    std::string_view stream = cursor.take(stored, "compressed array");
    try {
      inflated = inflateArray(stream, rawSize);
    } catch (const FormatError& error) {
      // The cursor already stands past the stream, so stored is subtracted to report where the
      // stream begins.
      throw FormatError(std::string(error.what()) + " at byte " + std::to_string(cursor.offset() - stored));
    }
    data = inflated;
  } else {
    cursor.fail("unknown array encoding " + std::to_string(encoding));
  }
  Property property = [&]() {
    switch (type) {
    case PropertyType::BoolArray: return Property(decodeElements<uint8_t>(data));
    case PropertyType::Int32Array: return Property(decodeElements<int32_t>(data));
    case PropertyType::Int64Array: return Property(decodeElements<int64_t>(data));
    case PropertyType::FloatArray: return Property(decodeElements<float>(data));
    default: return Property(decodeElements<double>(data));
    }
  }();
  // Remembered so that writing the document again keeps the array raw or compressed as it was
  // found.
  property.setEncoding(encoding == 0 ? ArrayEncoding::Raw : ArrayEncoding::Zlib);
  return property;
}

Property readProperty(BinaryCursor& cursor) {
  const char code = cursor.take(1, "property type")[0];
  switch (code) {
  case 'Y': return Property(cursor.scalar<int16_t>("Y value"));
  case 'C': return Property(cursor.scalar<uint8_t>("C value") != 0);
  case 'I': return Property(cursor.scalar<int32_t>("I value"));
  case 'F': return Property(cursor.scalar<float>("F value"));
  case 'D': return Property(cursor.scalar<double>("D value"));
  case 'L': return Property(cursor.scalar<int64_t>("L value"));
  case 'S':
  case 'R': {
    const uint32_t length = cursor.scalar<uint32_t>("string length");
    std::string text(cursor.take(length, "string data"));
    return code == 'S' ? Property(std::move(text)) : Property::raw(std::move(text));
  }
  case 'b':
  case 'i':
  case 'l':
  case 'f':
  // PropertyType's values are the type letters of the file, so the code converts directly; the
  // writer casts the other way.
  case 'd': return readArray(cursor, static_cast<PropertyType>(code));
  case 'c':
    // Some writers store byte arrays under "c"; they are b arrays.
    return readArray(cursor, PropertyType::BoolArray);
  default: cursor.fail("unknown property type code " + std::to_string(static_cast<unsigned char>(code)));
  }
}

/// Reads one record, or answers false on the null record that closes a list.
bool readRecord(BinaryCursor& cursor, uint64_t parentEnd, size_t depth, Record& record) {
  if (depth > MAX_RECORD_DEPTH)
    cursor.fail("records nest deeper than " + std::to_string(MAX_RECORD_DEPTH) + " levels");
  const uint64_t start = cursor.offset();
  const uint64_t end = cursor.field("record end offset");
  const uint64_t count = cursor.field("property count");
  const uint64_t listLength = cursor.field("property list length");
  const uint8_t nameLength = cursor.scalar<uint8_t>("name length");
  // All four fields must be zero. A record with an empty name still has a nonzero end offset and
  // is not taken for the closing one.
  if (end == 0 && count == 0 && listLength == 0 && nameLength == 0)
    return false;
  // An end beyond the start guarantees progress, and one within the parent keeps a child from
  // claiming its parent's siblings.
  if (end <= start || end > parentEnd)
    throw FormatError("record end offset " + std::to_string(end) + " lies outside " + std::to_string(start) + ".." +
                      std::to_string(parentEnd) + " at byte " + std::to_string(start));
  record.name = std::string(cursor.take(nameLength, "record name"));
  const uint64_t listStart = cursor.offset();
  // This has to come before the next check, where end - listStart is unsigned and would wrap to a
  // huge allowance.
  if (listStart > end)
    cursor.fail("record \"" + record.name + "\" ends inside its own header");
  if (listLength > end - listStart)
    cursor.fail("property list of " + std::to_string(listLength) + " bytes runs past the record's end");
  // Every property takes at least one byte, so the count is bounded by the
  // list length before anything is reserved.
  if (count > listLength)
    cursor.fail("record declares " + std::to_string(count) + " properties in " + std::to_string(listLength) + " bytes");
  for (uint64_t i = 0; i < count; ++i)
    record.properties.push_back(readProperty(cursor));
  // Single properties are checked only against the end of the file, so one that overruns the
  // declared list is caught here.
  if (cursor.offset() != listStart + listLength)
    cursor.fail("properties of \"" + record.name + "\" take " + std::to_string(cursor.offset() - listStart) +
                " bytes, the record declares " + std::to_string(listLength));
  // A record whose properties reach its end offset has no child list and needs no null record.
  if (cursor.offset() < end) {
    bool closed = false;
    while (cursor.offset() < end) {
      Record child;
      // A child that was read leaves the cursor exactly at its own end, where the next sibling or
      // the null record starts.
      if (!readRecord(cursor, end, depth + 1, child)) {
        closed = true;
        break;
      }
      record.children.push_back(std::move(child));
    }
    if (!closed)
      cursor.fail("child list of \"" + record.name + "\" has no closing null record");
    // Catches bytes left over after the null record, and a null record that itself straddles the
    // end offset.
    if (cursor.offset() != end)
      cursor.fail("record \"" + record.name + "\" ends at " + std::to_string(cursor.offset()) +
                  ", its end offset says " + std::to_string(end));
  }
  return true;
}

} // namespace

bool hasBinaryMagic(std::string_view bytes) {
  return bytes.substr(0, BINARY_MAGIC.size()) == BINARY_MAGIC;
}

Document readBinaryDocument(std::string_view bytes) {
  if (!hasBinaryMagic(bytes))
    throw FormatError("not a binary FBX file (magic missing)");
  if (bytes.size() < BINARY_HEADER_SIZE)
    throw FormatError("binary FBX header is truncated");
  Document document;
  std::memcpy(&document.version, bytes.data() + BINARY_MAGIC.size(), 4);
  if (document.version < MIN_READ_VERSION || document.version > MAX_READ_VERSION)
    throw FormatError("binary FBX version " + std::to_string(document.version) +
                      " is not supported (7100 to 7700 are)");
  BinaryCursor cursor(bytes, document.version);
  // The header is consumed through the cursor so that its offsets count from the start of the
  // file, as the stored end offsets do.
  cursor.take(BINARY_HEADER_SIZE, "header");
  const size_t nullRecord = recordHeaderSize(document.version);
  while (true) {
    if (cursor.left() < nullRecord)
      cursor.fail("top-level record list has no closing null record");
    Record record;
    // Top-level records are at depth 1 and are bounded by the file size. The loop stops at the
    // null record, leaving the footer unread.
    if (!readRecord(cursor, cursor.size(), 1, record))
      break;
    document.records.push_back(std::move(record));
  }
  return document;
}

} // namespace fbxio
