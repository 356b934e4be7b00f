//===- codecs/jpeg/JPEGLosslessTransformTest.cpp - Flips against jpegtran ===//
#include "codecs/jpeg/JPEGTools.h"

#include "codecs/jpeg/JPEGHeaderProbe.h"
#include "codecs/jpeg/JPEGLosslessTransform.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using jpegtest::Bytes;

Bytes transform(const Bytes& jpeg, int code, bool forceJFIF) {
  const util::FreeingSizedData out = jpeg::transformJPEGLossless(jpeg.data(), jpeg.size(), code, forceJFIF);
  return out.empty() ? Bytes() : Bytes(out.begin(), out.end());
}

/// The fixtures by name, made once per test from cjpeg and exiftool.
std::map<std::string, Bytes> makeFixtures() {
  std::map<std::string, Bytes> files;
  files["jfif"] = jpegtest::cjpeg(jpegtest::netpbm(16, 32, jpegtest::gradient(16, 32)), 90);
  files["exif first"] = jpegtest::exiftool(files["jfif"], {"-JFIF:all=", "-Make=X"});
  files["exif then xmp"] = jpegtest::exiftool(files["exif first"], {"-XMP-dc:Title=hi"});
  Bytes grey;
  for (int i = 0; i < 64; ++i)
    grey.push_back(static_cast<uint8_t>(i * 4));
  files["grey"] = jpegtest::cjpeg(jpegtest::netpbm(8, 8, grey), 75);
  // 4:2:0 blocks are 16 rows high: a vertical flip of 20 rows is imperfect.
  files["height 20"] = jpegtest::cjpeg(jpegtest::netpbm(16, 20, jpegtest::gradient(16, 20)), 90);
  return files;
}

class JPEGLosslessTransform : public ::testing::Test {
protected:
  void SetUp() override {
    VRD_REQUIRE_JPEG_TOOLS();
    VRD_REQUIRE_EXIFTOOL();
    mFiles = makeFixtures();
    ASSERT_EQ(std::vector<int>({0xE1, 0xE1}), jpegtest::leadingMarkers(mFiles["exif then xmp"]));
    ASSERT_EQ(std::vector<int>({0xE1}), jpegtest::leadingMarkers(mFiles["exif first"]));
  }
  std::map<std::string, Bytes> mFiles;
};

// Every transform code is jpegtran's operation with all markers copied and
// imperfect transforms refused.
TEST_F(JPEGLosslessTransform, equalsJpegtranForEveryCode) {
  const std::vector<std::vector<std::string>> operations = {
      {},          {"-flip", "horizontal"}, {"-flip", "vertical"}, {"-transpose"}, {"-transverse"}, {"-rotate", "90"},
      {"-rotate", "180"}, {"-rotate", "270"}};
  for (const auto& [name, file] : mFiles)
    for (int code = 0; code < 8; ++code) {
      SCOPED_TRACE(name + ", code " + std::to_string(code));
      std::vector<std::string> arguments = {"-copy", "all", "-perfect"};
      arguments.insert(arguments.end(), operations[code].begin(), operations[code].end());
      Bytes expected;
      try {
        expected = jpegtest::jpegtran(file, arguments);
      } catch (const std::runtime_error&) {
        // jpegtran refuses the imperfect transform too.
      }
      EXPECT_EQ(expected, transform(file, code, false));
    }
  EXPECT_TRUE(transform(mFiles["height 20"], jpeg::TRANSFORM_FLIP_VERTICAL, false).empty());
  EXPECT_FALSE(transform(mFiles["height 20"], jpeg::TRANSFORM_NONE, false).empty());
}

// Forcing JFIF drops the first APP1 only and writes a JFIF header unless an
// APP0 leads: what jpegtran writes for the file without that APP1 and with
// a default JFIF header.
TEST_F(JPEGLosslessTransform, forcedJFIFHeaderEqualsJpegtranOfTheCutFile) {
  struct Case {
    const char* file;
    std::vector<int> markers; // of the result
  };
  const Case cases[] = {{"exif first", {0xE0}},
                        {"exif then xmp", {0xE0, 0xE1}},
                        {"jfif", {0xE0}},
                        {"grey", {0xE0}}};
  for (const Case& c : cases)
    for (int code : {jpeg::TRANSFORM_NONE, jpeg::TRANSFORM_FLIP_VERTICAL}) {
      SCOPED_TRACE(std::string(c.file) + ", code " + std::to_string(code));
      Bytes source = jpegtest::withoutFirstAPP1(mFiles[c.file]);
      if (jpegtest::leadingMarkers(source).empty() || jpegtest::leadingMarkers(source)[0] != 0xE0)
        source = jpegtest::withJFIFSegment(source);
      std::vector<std::string> arguments = {"-copy", "all"};
      if (code == jpeg::TRANSFORM_FLIP_VERTICAL)
        arguments.insert(arguments.end(), {"-perfect", "-flip", "vertical"});
      const Bytes result = transform(mFiles[c.file], code, true);
      EXPECT_EQ(jpegtest::jpegtran(source, arguments), result);
      EXPECT_EQ(c.markers, jpegtest::leadingMarkers(result));
    }
  // The APP1 left is the second one, XMP.
  const Bytes result = transform(mFiles["exif then xmp"], jpeg::TRANSFORM_NONE, true);
  EXPECT_NE(std::string::npos, jpegtest::text(result).find("http://ns.adobe.com/xap/1.0/"));
  EXPECT_EQ(std::string::npos, jpegtest::text(result).find(std::string("Exif\0\0", 6)));
}

TEST_F(JPEGLosslessTransform, refusesWhatIsNoJPEG) {
  const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
  const Bytes& file = mFiles["jfif"];
  const Bytes cut(file.begin(), file.begin() + 40);
  for (const Bytes& bad : {Bytes(), png, cut})
    for (bool force : {false, true})
      EXPECT_TRUE(transform(bad, jpeg::TRANSFORM_FLIP_VERTICAL, force).empty());
  EXPECT_TRUE(transform(file, 8, false).empty());
  EXPECT_TRUE(transform(file, -1, false).empty());
}

TEST_F(JPEGLosslessTransform, headerProbes) {
  struct Case {
    const char* file;
    bool readable, app1, app0First;
  };
  const Case cases[] = {{"jfif", true, false, true},
                        {"exif first", true, true, false},
                        {"exif then xmp", true, true, false},
                        {"grey", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes& file = mFiles[c.file];
    EXPECT_EQ(c.readable, jpeg::isReadableJPEG(file.data(), file.size()));
    EXPECT_EQ(c.app1, jpeg::hasAPP1Marker(file.data(), file.size()));
    EXPECT_EQ(c.app0First, jpeg::startsWithAPP0Marker(file.data(), file.size()));
  }
  // EXIF after the JFIF header still counts; a cut header or other bytes
  // answer false everywhere.
  const Bytes both = jpegtest::withJFIFSegment(mFiles["exif first"]);
  EXPECT_TRUE(jpeg::hasAPP1Marker(both.data(), both.size()));
  EXPECT_TRUE(jpeg::startsWithAPP0Marker(both.data(), both.size()));
  const Bytes cut(both.begin(), both.begin() + 30);
  const Bytes text = jpegtest::bytes("not a JPEG at all");
  for (const Bytes& bad : {Bytes(), cut, text}) {
    EXPECT_FALSE(jpeg::isReadableJPEG(bad.data(), bad.size()));
    EXPECT_FALSE(jpeg::hasAPP1Marker(bad.data(), bad.size()));
    EXPECT_FALSE(jpeg::startsWithAPP0Marker(bad.data(), bad.size()));
  }
}

// The rewrite alone, on marker layouts the library never writes.
TEST(ForceJFIFHeader, rewritesOnlyTheLeadingSegments) {
  const Bytes app1 = {0xFF, 0xE1, 0x00, 0x04, 'a', 'b'};
  const Bytes app2 = {0xFF, 0xE2, 0x00, 0x03, 'c'};
  const Bytes dqt = {0xFF, 0xDB, 0x00, 0x03, 'q'};
  const Bytes soi = {0xFF, 0xD8};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Bytes input = join({soi, app2, app1, dqt, app1});
  // APP1 after the frame markers stays; APP2 leads, so JFIF comes first.
  EXPECT_EQ(jpegtest::withJFIFSegment(join({soi, app2, dqt, app1})),
            jpeg::forceJFIFHeader(input.data(), input.size()));
  const Bytes noSOI = join({app1, dqt});
  EXPECT_TRUE(jpeg::forceJFIFHeader(noSOI.data(), noSOI.size()).empty());
  // A segment length beyond the end stops the walk: nothing is cut.
  const Bytes broken = join({soi, Bytes{0xFF, 0xE1, 0x7F, 0xFF, 'x'}});
  EXPECT_EQ(jpegtest::withJFIFSegment(broken), jpeg::forceJFIFHeader(broken.data(), broken.size()));
}

} // namespace
