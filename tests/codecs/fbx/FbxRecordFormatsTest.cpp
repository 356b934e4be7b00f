//===- tests/codecs/fbx/FbxRecordFormatsTest.cpp - FBX records both ways ---===//
#include "FbxTestFiles.h"
#include "ThirdPartyFbxFiles.h"

#include "codecs/fbx/fbxio/AsciiReader.h"
#include "codecs/fbx/fbxio/AsciiWriter.h"
#include "codecs/fbx/fbxio/BinaryLayout.h"
#include "codecs/fbx/fbxio/BinaryReader.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/VideoScan.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

using fbxio::ArrayEncoding;
using fbxio::Document;
using fbxio::Property;
using fbxio::PropertyType;
using fbxio::Record;

constexpr size_t LARGE = 100000;

float nanWithPayload() {
  uint32_t bits = 0x7fc12345;
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

template <typename T> std::vector<T> ramp(size_t n) {
  std::vector<T> values(n);
  for (size_t i = 0; i < n; ++i)
    values[i] = static_cast<T>((i * 7919) % 1000) - static_cast<T>(i % 2 == 0 ? 0 : 1);
  return values;
}

Property withEncoding(Property property, ArrayEncoding encoding) {
  property.setEncoding(encoding);
  return property;
}

/// Every property type with its edge values, and arrays of 0, 1 and 10^5
/// elements in both encodings.
Document everyPropertyType() {
  Document document;
  Record& scalars = document.records.emplace_back("Scalars");
  scalars.properties = {Property(int16_t{-32768}),
                        Property(false),
                        Property(true),
                        Property(std::numeric_limits<int32_t>::min()),
                        Property(std::numeric_limits<int32_t>::max()),
                        Property(nanWithPayload()),
                        Property(-0.0f),
                        Property(std::numeric_limits<double>::denorm_min()),
                        Property(std::numeric_limits<double>::infinity()),
                        Property(std::numeric_limits<int64_t>::min())};
  Record& texts = document.records.emplace_back("Texts");
  texts.properties = {Property(""), Property(std::string("name\x00\x01Model", 11)), Property("Z\xc3\xbcrich")};
  Record& content = texts.add("Content");
  std::string bytes(300, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  content.properties = {Property::raw(""), Property::raw(bytes)};
  Record& arrays = document.records.emplace_back("Arrays");
  for (ArrayEncoding encoding : {ArrayEncoding::Raw, ArrayEncoding::Zlib}) {
    for (size_t n : {size_t{0}, size_t{1}, LARGE}) {
      Record& level = arrays.add(encoding == ArrayEncoding::Raw ? "Raw" : "Zlib");
      std::vector<uint8_t> flags(n);
      for (size_t i = 0; i < n; ++i)
        flags[i] = i % 3 == 0;
      level.properties = {
          withEncoding(Property(std::move(flags)), encoding), withEncoding(Property(ramp<int32_t>(n)), encoding),
          withEncoding(Property(ramp<int64_t>(n)), encoding), withEncoding(Property(ramp<float>(n)), encoding),
          withEncoding(Property(ramp<double>(n)), encoding)};
    }
  }
  Record& nested = document.records.emplace_back("Objects");
  nested.add("Model", {Property(int64_t{42}), Property("Cube"), Property("Mesh")}).add("Version", {Property(232)});
  nested.add("Empty");
  return document;
}

void expectArrayEncodings(const Document& read) {
  const Record* arrays = read.record("Arrays");
  ASSERT_NE(arrays, nullptr);
  for (const Record& level : arrays->children)
    for (const Property& property : level.properties)
      EXPECT_EQ(property.encoding(), level.name == "Raw" ? ArrayEncoding::Raw : ArrayEncoding::Zlib) << level.name;
}

// Test that binary 7400 and forced 7500 read back to an equal tree, values
// bit for bit, with the encodings the writer was asked for.
TEST(FbxRecordFormats, BinaryRoundTripKeepsEveryTypeAndValue) {
  const Document document = everyPropertyType();
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "7500" : "7400");
    const std::string bytes = fbxio::writeBinaryDocument(document, {wide});
    const Document read = fbxio::readBinaryDocument(bytes);
    EXPECT_EQ(read.version, wide ? 7500u : 7400u);
    EXPECT_TRUE(read.records == document.records);
    expectArrayEncodings(read);
    EXPECT_EQ(fbxio::writeBinaryDocument(document, {wide}), bytes) << "equal documents, equal bytes";
  }
}

/// What text keeps of the document: Y and small L as I, F as the D of the
/// same value, b and small l arrays as i, f arrays as d, empty arrays as i,
/// the binary name as "Class::name", the R values of a Content record as one
/// (ASCII splits long content into fragments), NaN without its payload.
Document asciiExpectation(const Document& document) {
  Document expected = document;
  for (Record& record : expected.records) {
    std::vector<Record*> work{&record};
    while (!work.empty()) {
      Record* r = work.back();
      work.pop_back();
      for (Record& child : r->children)
        work.push_back(&child);
      if (r->name == "Content") {
        std::string joined;
        for (const Property& p : r->properties)
          joined += p.asString();
        r->properties = {Property::raw(joined)};
      }
      for (Property& p : r->properties) {
        const ArrayEncoding encoding = p.encoding();
        switch (p.type()) {
        case PropertyType::Int16: p = Property(static_cast<int32_t>(p.asInt64())); break;
        case PropertyType::Int64:
          if (p.asInt64() >= INT32_MIN && p.asInt64() <= INT32_MAX)
            p = Property(static_cast<int32_t>(p.asInt64()));
          break;
        case PropertyType::Float: {
          const float f = std::get<float>(p.value());
          p = Property(std::isnan(f) ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(f));
          break;
        }
        case PropertyType::String:
          if (p.asString() == std::string_view("name\x00\x01Model", 11))
            p = Property("Model::name");
          break;
        case PropertyType::BoolArray:
        case PropertyType::Int64Array:
        case PropertyType::FloatArray:
        case PropertyType::DoubleArray:
        case PropertyType::Int32Array: {
          if (p.elementCount() == 0)
            p = Property(std::vector<int32_t>{});
          else if (p.type() == PropertyType::BoolArray || p.type() == PropertyType::Int64Array) {
            std::vector<int64_t> v = p.asInt64s();
            p = Property(std::vector<int32_t>(v.begin(), v.end()));
          } else if (p.type() == PropertyType::FloatArray) {
            p = Property(p.asDoubles());
          }
          p.setEncoding(encoding);
          break;
        }
        default: break;
        }
      }
    }
  }
  return expected;
}

// Test that ASCII reads back equal to what text can carry, each loss pinned.
TEST(FbxRecordFormats, AsciiRoundTripKeepsWhatTextCarries) {
  const Document document = everyPropertyType();
  const std::string text = fbxio::writeAsciiDocument(document);
  ASSERT_EQ(text.rfind("; FBX 7.4.0 project file\n", 0), 0u);
  const Document read = fbxio::readAsciiDocument(text);
  EXPECT_EQ(read.version, 7400u);
  const Document expected = asciiExpectation(document);
  ASSERT_EQ(read.records.size(), expected.records.size());
  for (size_t i = 0; i < read.records.size(); ++i)
    EXPECT_TRUE(read.records[i] == expected.records[i]) << read.records[i].name;
  // The NaN survives as a NaN (its payload cannot).
  const Property& nan = read.record("Scalars")->properties[5];
  EXPECT_EQ(nan.type(), PropertyType::Double);
  EXPECT_TRUE(std::isnan(nan.asDouble()));
  EXPECT_EQ(fbxio::writeAsciiDocument(document), text);
}

// Test that ASCII writes names, quotes and content as its readers expect.
TEST(FbxRecordFormats, AsciiWritesNamesQuotesAndContent) {
  Document document;
  Record& objects = document.records.emplace_back("Objects");
  Record& model = objects.add(
      "Model", {Property(int64_t{7}), Property(std::string("Cube\x00\x01Model", 11)), Property("say \"hi\"")});
  model.add("Content", {Property::raw("abc")});
  const std::string text = fbxio::writeAsciiDocument(document);
  EXPECT_NE(text.find("Model: 7,\"Model::Cube\",\"say &quot;hi&quot;\""), std::string::npos) << text;
  EXPECT_NE(text.find("Content: ,\n\t\t \"YWJj\""), std::string::npos) << text;
  const Document read = fbxio::readAsciiDocument(text);
  EXPECT_EQ(read.records[0].children[0].properties[2].asString(), "say \"hi\"");
  EXPECT_EQ(read.records[0].children[0].children[0].properties[0], Property::raw("abc"));
}

// Test that neither the German locale nor a grouping facet changes a byte.
TEST(FbxRecordFormats, BytesDoNotFollowTheGlobalLocale) {
  const Document document = everyPropertyType();
  const std::string binary = fbxio::writeBinaryDocument(document);
  const std::string text = fbxio::writeAsciiDocument(document);
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {*german, vrdtest::makeGroupingLocale()}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    EXPECT_EQ(fbxio::writeBinaryDocument(document), binary);
    EXPECT_EQ(fbxio::writeAsciiDocument(document), text);
    EXPECT_TRUE(fbxio::readAsciiDocument(text).records == fbxio::readAsciiDocument(text).records);
  }
}

// Test that the structural reader, written from the public layout, accepts
// what we write in both layouts, and dumps what our reader reads.
TEST(FbxRecordFormats, StructuralReaderAgreesOnOurFiles) {
  const Document document = everyPropertyType();
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "7500" : "7400");
    const std::string bytes = fbxio::writeBinaryDocument(document, {wide});
    fbxtest::ScratchFile file(bytes);
    auto [dump, status] = fbxtest::structuralDump(file.path(), fbxio::FOOTER_ID);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_EQ(dump, fbxtest::dumpJson(fbxio::readBinaryDocument(bytes)));
  }
}

// Test that null records close every child list at the width of the layout.
TEST(FbxRecordFormats, NullRecordsFollowTheLayoutWidth) {
  Document document;
  document.records.emplace_back("A").add("B", {Property(1)});
  for (bool wide : {false, true}) {
    const std::string bytes = fbxio::writeBinaryDocument(document, {wide});
    const size_t header = wide ? 25 : 13;
    // A, then B (no children, no null record), then A's and the top-level's.
    const size_t a = header + 1, b = header + 1 + 5;
    const size_t end = fbxio::BINARY_HEADER_SIZE + a + b + header;
    EXPECT_EQ(bytes.substr(end - header, header), std::string(header, '\0'));
    EXPECT_EQ(bytes.substr(end, header), std::string(header, '\0'));
    EXPECT_EQ(bytes.substr(end + header, 16), fbxio::FOOTER_ID);
  }
}

// Test that every FBX of assimp-testmodels is read, binary files to the same
// tree the structural reader dumps.
TEST(FbxRecordFormats, ReadsEveryThirdPartyFile) {
  const std::vector<std::filesystem::path> files = fbxtest::thirdPartyFbxFiles();
  VRD_REQUIRE_THIRD_PARTY_FBX(files);
  size_t binary = 0, ascii = 0;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string bytes = fbxtest::readFile(path);
    if (path.filename() == fbxtest::DAMAGED_MAGIC_FILE) {
      EXPECT_EQ(fbxio::detectForm(bytes), fbxio::FileForm::NotFbx);
      EXPECT_THROW(fbxio::readDocument(bytes), fbxio::FormatError);
      continue;
    }
    Document document;
    ASSERT_NO_THROW(document = fbxio::readDocument(bytes));
    EXPECT_GE(document.version, 7400u);
    ASSERT_NE(document.record("Objects"), nullptr);
    ASSERT_NE(document.record("Connections"), nullptr);
    if (fbxio::detectForm(bytes) == fbxio::FileForm::Binary) {
      ++binary;
      auto [dump, status] = fbxtest::structuralDump(path);
      ASSERT_EQ(status, 0) << dump;
      EXPECT_EQ(dump, fbxtest::dumpJson(document));
      // Our writer's output of a foreign tree passes the structural reader.
      fbxtest::ScratchFile rewritten(fbxio::writeBinaryDocument(document));
      auto [again, againStatus] = fbxtest::structuralDump(rewritten.path(), fbxio::FOOTER_ID);
      EXPECT_EQ(againStatus, 0) << again;
      EXPECT_TRUE(fbxio::readBinaryDocument(fbxtest::readFile(rewritten.path())).records == document.records);
    } else {
      ++ascii;
    }
  }
  EXPECT_GE(binary, 7u);
  EXPECT_GE(ascii, 7u);
}

// Test that the Video scan finds names and content in both forms, binary by
// skipping every other record unread.
TEST(FbxRecordFormats, VideoScanFindsEmbeddedContent) {
  Document document;
  document.records.emplace_back("Definitions").add("Count", {Property(3)});
  Record& objects = document.records.emplace_back("Objects");
  objects.add("Model", {Property(int64_t{1})}).add("Vertices", {Property(ramp<double>(1000))});
  Record& video = objects.add("Video", {Property(int64_t{2}), Property(std::string("a.png\x00\x01Video", 12))});
  video.add("Filename", {Property("C:\\tex\\a.png")});
  video.add("RelativeFilename", {Property("tex/a.png")});
  video.add("Content", {Property::raw(std::string("\x89PNG\0\x01", 6))});
  objects.add("Video", {Property(int64_t{3})}).add("Filename", {Property("b.png")});
  for (int form = 0; form < 3; ++form) {
    const std::string bytes =
        form == 2 ? fbxio::writeAsciiDocument(document) : fbxio::writeBinaryDocument(document, {form == 1});
    std::vector<fbxio::VideoEntry> found;
    fbxio::scanVideos(bytes, [&found](const fbxio::VideoEntry& entry) { found.push_back(entry); });
    ASSERT_EQ(found.size(), 2u) << form;
    EXPECT_EQ(found[0].filename, "C:\\tex\\a.png");
    EXPECT_EQ(found[0].relativeFilename, "tex/a.png");
    EXPECT_TRUE(found[0].hasContent);
    EXPECT_EQ(found[0].content, std::string("\x89PNG\0\x01", 6));
    EXPECT_EQ(found[1].filename, "b.png");
    EXPECT_FALSE(found[1].hasContent);
  }
}

// Test that the fragmented base64 Content of a foreign ASCII file joins
// into one PNG.
TEST(FbxRecordFormats, VideoScanJoinsFragmentedAsciiContent) {
  const std::string path = "/usr/share/assimp/models/FBX/embedded_ascii/box_embedded_texture_fragmented.fbx";
  if (!std::filesystem::exists(path)) {
    if (vrdtest::isCI())
      FAIL() << path << " is missing (assimp-testmodels)";
    GTEST_SKIP() << path << " is missing (assimp-testmodels)";
  }
  std::vector<fbxio::VideoEntry> found;
  fbxio::scanVideos(fbxtest::readFile(path), [&found](const fbxio::VideoEntry& entry) { found.push_back(entry); });
  ASSERT_FALSE(found.empty());
  bool png = false;
  for (const fbxio::VideoEntry& entry : found)
    png = png || (entry.hasContent && entry.content.rfind("\x89PNG\r\n\x1a\n", 0) == 0);
  EXPECT_TRUE(png);
}

} // namespace
