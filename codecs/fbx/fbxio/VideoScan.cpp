//===- codecs/fbx/fbxio/VideoScan.cpp - Embedded media of an FBX file ------===//
#include "codecs/fbx/fbxio/VideoScan.h"

#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/Document.h"
#include "codecs/fbx/fbxio/FormatError.h"

#include <cstring>
#include <optional>

namespace fbxio {

namespace {

// Positions are absolute in the scanned bytes: the header and name begin at start, the property
// list at listStart, and nested records fill childrenStart to end. The name is a view, so a span
// must not outlive those bytes.
struct RecordSpan {
  uint64_t start = 0;
  uint64_t end = 0;
  uint64_t listStart = 0;
  uint64_t listLength = 0;
  uint64_t childrenStart = 0;
  uint64_t propertyCount = 0;
  std::string_view name;
};

// Steps from header to header and copies a payload only when firstString asks for one. It holds a
// view, so the caller's bytes must stay alive during the walk.
class HeaderWalker {
public:
  HeaderWalker(std::string_view bytes, uint32_t version)
      : mBytes(bytes), mWide(version >= FIRST_WIDE_VERSION), mHeader(recordHeaderSize(version)) {}

  /// The record at the offset, or false for the null record.
  bool at(uint64_t offset, uint64_t parentEnd, RecordSpan& span) const {
    // Testing the offset first keeps the unsigned subtraction from wrapping, and passing both
    // tests keeps the header reads below inside the buffer.
    if (offset > mBytes.size() || mBytes.size() - offset < mHeader)
      fail("truncated record header", offset);
    span.start = offset;
    span.end = field(offset, 0);
    span.propertyCount = field(offset, 1);
    span.listLength = field(offset, 2);
    const uint8_t nameLength = static_cast<uint8_t>(mBytes[offset + mHeader - 1]);
    if (span.end == 0 && span.propertyCount == 0 && span.listLength == 0 && nameLength == 0)
      return false;
    // An end beyond the offset makes every walk move forward, and the parent bound keeps children
    // inside their parent. With a 13-byte header at offset 100 and a 5-byte name, the end must be
    // at least 118.
    if (span.end <= offset || span.end > parentEnd || span.end - offset < mHeader + nameLength)
      fail("record end offset out of range", offset);
    span.name = mBytes.substr(offset + mHeader, nameLength);
    span.listStart = offset + mHeader + nameLength;
    // The check above leaves listStart no greater than end, so this difference cannot wrap.
    if (span.listLength > span.end - span.listStart)
      fail("property list runs past the record", offset);
    span.childrenStart = span.listStart + span.listLength;
    return true;
  }

  /// The children of a record, each handed to the visitor.
  template <typename Visitor> void children(const RecordSpan& parent, Visitor&& visit) const {
    uint64_t offset = parent.childrenStart;
    RecordSpan span;
    // A child list ends at a null record or exactly at the parent's end. A record without children
    // has childrenStart equal to end, so nothing is visited.
    while (offset < parent.end && at(offset, parent.end, span)) {
      visit(span);
      offset = span.end;
    }
  }

  /// The first string property of a record (S or R), or nullopt.
  std::optional<std::string> firstString(const RecordSpan& span) const {
    // A string property spends one type byte and a four-byte length before its characters, hence
    // 5: a 9-byte list leaves room for at most 4 characters.
    if (span.propertyCount == 0 || span.listLength < 5)
      return std::nullopt;
    const char code = mBytes[span.listStart];
    if (code != 'S' && code != 'R')
      return std::nullopt;
    uint32_t length;
    std::memcpy(&length, mBytes.data() + span.listStart + 1, 4);
    if (length > span.listLength - 5)
      fail("string runs past its property list", span.listStart);
    return std::string(mBytes.substr(span.listStart + 5, length));
  }

  [[noreturn]] static void fail(const std::string& what, uint64_t offset) {
    throw FormatError(what + " at byte " + std::to_string(offset));
  }

private:
  // The fields may lie unaligned, so they are copied with memcpy, in the host's byte order.
  uint64_t field(uint64_t offset, int index) const {
    if (mWide) {
      uint64_t value;
      std::memcpy(&value, mBytes.data() + offset + 8 * index, 8);
      return value;
    }
    uint32_t value;
    std::memcpy(&value, mBytes.data() + offset + 4 * index, 4);
    return value;
  }

  std::string_view mBytes;
  bool mWide;
  size_t mHeader;
};

void scanBinary(std::string_view bytes, const VideoHandler& handler) {
  if (bytes.size() < BINARY_HEADER_SIZE)
    throw FormatError("binary FBX header is truncated");
  uint32_t version;
  std::memcpy(&version, bytes.data() + BINARY_MAGIC.size(), 4);
  if (version < MIN_READ_VERSION || version > MAX_READ_VERSION)
    throw FormatError("binary FBX version " + std::to_string(version) + " is not supported (7100 to 7700 are)");
  HeaderWalker walker(bytes, version);
  RecordSpan top;
  // Unlike a child list, the top level must end with a null record: when the bytes run out first,
  // at() throws.
  for (uint64_t offset = BINARY_HEADER_SIZE; walker.at(offset, bytes.size(), top); offset = top.end) {
    if (top.name != "Objects")
      continue;
    walker.children(top, [&](const RecordSpan& object) {
      if (object.name != "Video")
        return;
      VideoEntry entry;
      walker.children(object, [&](const RecordSpan& field) {
        if (field.name == "Filename")
          entry.filename = walker.firstString(field).value_or("");
        else if (field.name == "RelativeFilename")
          entry.relativeFilename = walker.firstString(field).value_or("");
        else if (field.name == "Content")
          if (std::optional<std::string> content = walker.firstString(field)) {
            // Content counts as present only when its first property is S or R. A zero-length
            // string still sets hasContent, and a repeated Content record replaces the earlier
            // one.
            entry.content = std::move(*content);
            entry.hasContent = true;
          }
      });
      handler(entry);
    });
  }
}

// A missing record and one without properties both give an empty string, so callers can pass the
// result of child() unchecked.
std::string firstString(const Record* record) {
  if (record == nullptr || record->properties.empty())
    return {};
  return std::string(record->properties[0].asString());
}

void scanAscii(std::string_view bytes, const VideoHandler& handler) {
  const Document document = readAsciiDocument(bytes);
  for (const Record& top : document.records) {
    if (top.name != "Objects")
      continue;
    for (const Record* video : top.childrenNamed("Video")) {
      VideoEntry entry;
      entry.filename = firstString(video->child("Filename"));
      entry.relativeFilename = firstString(video->child("RelativeFilename"));
      if (const Record* content = video->child("Content"); content != nullptr && !content->properties.empty()) {
        entry.content = std::string(content->properties[0].asString());
        entry.hasContent = true;
      }
      handler(entry);
    }
  }
}

} // namespace

// The binary magic is tested first, which lets scanBinary read the version right behind the magic
// without comparing it again.
void scanVideos(std::string_view bytes, const VideoHandler& handler) {
  if (hasBinaryMagic(bytes))
    scanBinary(bytes, handler);
  else if (looksLikeAsciiFbx(bytes))
    scanAscii(bytes, handler);
  else
    throw FormatError("the data is neither binary nor ASCII FBX");
}

} // namespace fbxio
