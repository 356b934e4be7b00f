//===- tests/codecs/fbx/FbxHostileInputTest.cpp - Malformed FBX files ------===//
#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/VideoScan.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

namespace {

using fbxio::Document;
using fbxio::Property;
using fbxio::Record;

/// Objects { Model: 1, "m", [raw i array of 3] { Version: 232 } }.
Document smallDocument() {
  Document document;
  // The reference stays valid because nothing is added to document.records afterwards. "Objects"
  // gets no properties, so its child starts right after its name, which the MODEL offset relies
  // on.
  Record& model = document.records.emplace_back("Objects").add(
      "Model", {Property(int64_t{1}), Property("m"), Property(std::vector<int32_t>{1, 2, 3})});
  // Raw storage fixes the array at 13 bytes of header plus 3 * 4 bytes of data, so the offsets and
  // sizes patched by the damage cases are known in advance.
  model.properties[2].setEncoding(fbxio::ArrayEncoding::Raw);
  // The child makes Model a parent too, so the truncated prefixes also cut inside a third level.
  model.add("Version", {Property(232)});
  return document;
}

// Overwrites sizeof(T) bytes in host byte order; memcpy is used since the offsets need not be
// aligned. There is no bounds check, so at + sizeof(T) must lie within bytes.
template <typename T> void patch(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// Returns the FormatError text, or an empty string when the bytes read without error. A test that
// searches it for a reason therefore also fails when the damage goes unnoticed. Exceptions of
// other types pass through and fail the test.
std::string readFailure(const std::string& bytes) {
  try {
    fbxio::readDocument(bytes);
  } catch (const fbxio::FormatError& error) {
    return error.what();
  }
  return "";
}

// Offsets in the 7400 layout of smallDocument().
constexpr size_t OBJECTS = fbxio::BINARY_HEADER_SIZE;
// A record header is 13 bytes: end offset, property count and property-list length of 4 bytes
// each, then a 1-byte name length. The name follows, here the 7 letters of "Objects".
constexpr size_t MODEL = OBJECTS + 13 + 7;
constexpr size_t MODEL_PROPERTIES = MODEL + 13 + 5;
// Skips the two properties before the array: the int64 takes 1 type byte + 8, and the string "m"
// takes 1 type byte + 4 length bytes + 1 character.
constexpr size_t ARRAY = MODEL_PROPERTIES + 9 + 6;

// Test that every prefix that cuts a record fails with a reason, and that
// the prefixes which keep every record read the whole tree.
TEST(FbxHostileInput, EveryPrefixOfABinaryFileFailsCleanly) {
  const Document document = smallDocument();
  const std::string bytes = fbxio::writeBinaryDocument(document);
  // Guards the hand-computed offsets: if the writer's layout or smallDocument() changes, this
  // stops the test here.
  ASSERT_EQ(bytes.substr(ARRAY, 1), "i");
  const Document whole = fbxio::readBinaryDocument(bytes);
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::string prefix = bytes.substr(0, n);
    try {
      const Document read = fbxio::readBinaryDocument(prefix);
      // A prefix may succeed only if it lost nothing that belongs to a record; a partial tree
      // returned without an error fails here.
      EXPECT_TRUE(read == whole) << n;
    } catch (const fbxio::FormatError& error) {
      EXPECT_NE(std::string(error.what()), "") << n;
    }
    std::vector<fbxio::VideoEntry> ignored;
    try {
      // The scan's result is not checked, only that a cut file ends it normally or with a
      // FormatError.
      fbxio::scanVideos(prefix, [&ignored](const fbxio::VideoEntry& entry) { ignored.push_back(entry); });
    } catch (const fbxio::FormatError&) {
    }
  }
}

// One way to break the bytes of smallDocument(). The reason is a substring expected in the error
// text, and apply is a plain function pointer, so its lambdas can't capture.
struct BinaryDamage {
  const char* what;
  void (*apply)(std::string&);
  const char* reason;
};

// Test that each kind of damage names its fault.
TEST(FbxHostileInput, DamagedBinaryRecordsNameTheirFault) {
  // In Model's header, +0 is the end offset, +4 the property count and +8 the list length. The
  // list really takes 9 + 6 + 25 = 40 bytes, so 41 is one too many and 20 ends inside the array.
  // In the array, +1 is the element count, +5 the encoding and +9 the stored byte count; 4
  // elements would need 16 bytes where 12 are stored.
  const BinaryDamage cases[] = {
      {"end offset beyond the parent", [](std::string& b) { patch<uint32_t>(b, MODEL, 100000); }, "end offset"},
      {"end offset before the start", [](std::string& b) { patch<uint32_t>(b, MODEL, MODEL - 1); }, "end offset"},
      {"end offset inside the header", [](std::string& b) { patch<uint32_t>(b, MODEL, MODEL + 3); }, "end"},
      {"property-list length too long", [](std::string& b) { patch<uint32_t>(b, MODEL + 8, 41); }, "declares 41"},
      {"property-list length too short", [](std::string& b) { patch<uint32_t>(b, MODEL + 8, 20); }, "declares 20"},
      {"property count beyond the list", [](std::string& b) { patch<uint32_t>(b, MODEL + 4, 1000); }, "properties"},
      {"raw array longer than what is left",
       [](std::string& b) {
         patch<uint32_t>(b, ARRAY + 1, 1u << 30);
         patch<uint32_t>(b, ARRAY + 9, 1u << 30 << 2);
       },
       "raw array"},
      {"raw array length against its bytes", [](std::string& b) { patch<uint32_t>(b, ARRAY + 1, 4); }, "declares 12"},
      {"unknown array encoding", [](std::string& b) { patch<uint32_t>(b, ARRAY + 5, 7); }, "encoding 7"},
      {"unknown property type", [](std::string& b) { b[ARRAY] = 'Q'; }, "type code"},
      {"version below 7100", [](std::string& b) { patch<uint32_t>(b, 23, 6100); }, "6100 is not supported"},
      {"version above 7700", [](std::string& b) { patch<uint32_t>(b, 23, 8000); }, "8000 is not supported"},
  };
  for (const BinaryDamage& damage : cases) {
    // Each case starts from freshly written bytes, so damage does not add up.
    std::string bytes = fbxio::writeBinaryDocument(smallDocument());
    damage.apply(bytes);
    const std::string reason = readFailure(bytes);
    EXPECT_NE(reason.find(damage.reason), std::string::npos) << damage.what << ": " << reason;
  }
}

std::string zlibOf(const std::string& raw) {
  // compressBound gives the worst-case size; compress2 then replaces it with the size really
  // written, to which the string is cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

/// A file with one record holding one d array as given.
std::string fileWithArray(uint32_t length, uint32_t encoding, const std::string& payload) {
  std::string props = "d";
  props.append(reinterpret_cast<const char*>(&length), 4);
  props.append(reinterpret_cast<const char*>(&encoding), 4);
  // The stored size always matches the payload, so only the element count, the encoding or the
  // payload itself can be at fault.
  const uint32_t stored = static_cast<uint32_t>(payload.size());
  props.append(reinterpret_cast<const char*>(&stored), 4);
  props += payload;
  std::string file(fbxio::BINARY_MAGIC);
  const uint32_t version = 7400;
  file.append(reinterpret_cast<const char*>(&version), 4);
  // End offsets count from the start of the file, so this must be computed while the file holds
  // just magic and version: then come 13 header bytes, 1 name byte and the properties.
  const uint32_t end = static_cast<uint32_t>(file.size() + 13 + 1 + props.size());
  const uint32_t count = 1, listLength = static_cast<uint32_t>(props.size());
  file.append(reinterpret_cast<const char*>(&end), 4);
  file.append(reinterpret_cast<const char*>(&count), 4);
  file.append(reinterpret_cast<const char*>(&listLength), 4);
  file += '\x01';
  // Appended apart from the length byte because 'A' is a hex digit: "\x01A" would be read as a
  // single escape.
  file += 'A';
  file += props;
  // An all-zero record header ends the top-level list.
  return file + std::string(13, '\0');
}

// Test that compressed arrays are held to their declared sizes: a claim no
// deflate stream of that length can meet is refused before inflating, and
// an inflated size that differs either way fails.
TEST(FbxHostileInput, CompressedArraysKeepTheirDeclaredSize) {
  const std::string thirtyBytes = zlibOf(std::string(4000, '\0'));
  ASSERT_LE(thirtyBytes.size(), 30u);
  // 2^31 doubles would be 16 GiB, while deflate expands by roughly 1000 to 1 at best. The byte
  // size does not fit in 32 bits either.
  EXPECT_NE(readFailure(fileWithArray(1u << 31, 1, thirtyBytes)).find("cannot expand"), std::string::npos);
  // 80 bytes are exactly 10 doubles, so declaring 9 (72 bytes) is too few and 11 (88 bytes) too
  // many.
  const std::string ten = zlibOf(std::string(80, 'x'));
  EXPECT_NE(readFailure(fileWithArray(9, 1, ten)).find("more than its declared 72"), std::string::npos);
  EXPECT_NE(readFailure(fileWithArray(11, 1, ten)).find("inflates to 80 bytes, not its declared 88"),
            std::string::npos);
  // Cutting 5 bytes removes the 4-byte zlib checksum and the last byte of the deflate data.
  EXPECT_NE(readFailure(fileWithArray(10, 1, ten.substr(0, ten.size() - 5))).find("not a complete"), std::string::npos);
  EXPECT_NE(readFailure(fileWithArray(10, 1, "garbage!")).find("not a complete"), std::string::npos);
  const Document fine = fbxio::readBinaryDocument(fileWithArray(10, 1, ten));
  EXPECT_EQ(fine.records[0].properties[0].elementCount(), 10u);
}

// Test that nesting 10^4 levels deep is refused at the depth limit, in both
// forms.
TEST(FbxHostileInput, DeepNestingIsRefusedAtTheLimit) {
  constexpr size_t depth = 10000;
  std::string file(fbxio::BINARY_MAGIC);
  const uint32_t version = 7400;
  file.append(reinterpret_cast<const char*>(&version), 4);
  for (size_t k = 0; k < depth; ++k) {
    const uint32_t start = static_cast<uint32_t>(fbxio::BINARY_HEADER_SIZE + 14 * k);
    // Each level costs 27 bytes: 14 for header and name, and 13 for the zero record closing its
    // children. Level k encloses itself and all deeper levels, so the offsets are consistent and
    // depth is the only fault.
    const uint32_t end = static_cast<uint32_t>(start + 27 * (depth - k));
    const uint32_t zero = 0;
    file.append(reinterpret_cast<const char*>(&end), 4);
    file.append(reinterpret_cast<const char*>(&zero), 4);
    file.append(reinterpret_cast<const char*>(&zero), 4);
    file += "\x01N";
  }
  // One terminator per level, plus one for the top-level list.
  file += std::string(13 * (depth + 1), '\0');
  EXPECT_NE(readFailure(file).find("deeper than 64"), std::string::npos) << readFailure(file);
  std::string text = "; FBX 7.4.0 project file\n";
  for (size_t k = 0; k < depth; ++k)
    text += "N: {\n";
  // Every brace is closed, so the text can't fail as unterminated instead.
  text += std::string(depth, '}');
  EXPECT_NE(readFailure(text).find("deeper than 64"), std::string::npos);
}

struct AsciiDamage {
  const char* text;
  const char* reason;
};

// Test that malformed ASCII names its fault and line.
TEST(FbxHostileInput, MalformedAsciiNamesItsFault) {
  const AsciiDamage cases[] = {
      {"; FBX 7.4.0 project file\nA: \"open\n\n", "unterminated string from line 2"},
      {"; FBX 7.4.0 project file\nA:  {\n B: 1\n", "a '{' is not closed"},
      {"; FBX 7.4.0 project file\nA: 1\n}\n", "'}' without '{'"},
      {"; FBX 7.4.0 project file\nA: 1.2.3\n", "number \"1.2.3\" does not parse in line 2"},
      {"; FBX 7.4.0 project file\nA: 12e\n", "does not parse"},
      {"; FBX 7.4.0 project file\nA: *3 {\n a: 1,2\n}\n", "declares 3 elements and holds 2"},
      {"; FBX 7.4.0 project file\nA: *2 {\n a: 1,2\n", "unterminated array"},
      {"; FBX 7.4.0 project file\nA: 1 2\n", "without a comma"},
      {"; FBX 7.4.0 project file\nA 1\n", "without ':'"},
      {"; FBX 7.4.0 project file\nA: @\n", "unexpected character"},
      {"; FBX 6.1.0 project file\nA: 1\n", "6100 is not supported"},
      {"FBXHeaderExtension: {\n}\n", "without a version"},
  };
  for (const AsciiDamage& damage : cases) {
    const std::string reason = readFailure(damage.text);
    EXPECT_NE(reason.find(damage.reason), std::string::npos) << damage.text << "-> " << reason;
  }
}

// Test that data that is no FBX at all is refused by detection.
TEST(FbxHostileInput, NonFbxDataIsRefused) {
  // The third entry begins like the binary magic but stops short of it, so a partial match must
  // not count as binary.
  for (const char* bytes : {"", "hello", "Kaydara FBX Binary  ", "{\"asset\":{}}"}) {
    EXPECT_EQ(fbxio::detectForm(bytes), fbxio::FileForm::NotFbx) << bytes;
    EXPECT_NE(readFailure(bytes).find("neither binary nor ASCII"), std::string::npos);
  }
}

} // namespace
