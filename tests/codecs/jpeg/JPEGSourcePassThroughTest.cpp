//===- tests/codecs/jpeg/JPEGSourcePassThroughTest.cpp - JPEG sources written as they are ===//
//
// Textures decoded from JPEG files through the data backend and written by
// the plug-in's JPEG encoder: the output is the file itself, jpegtran's
// lossless rewrite of it, or, when the options or the file rule that out,
// exactly what the encoder compresses for the same pixels.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGEncoderTesting.h"
#include "codecs/jpeg/JPEGFixtures.h"

#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/URIUtils.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

using jpegtest::Bytes;
using jpegtest::JPG_ENCODER;
using Fill = vrdtest::OptionFill;

Fill flipH(bool flip, const Fill& more = nullptr) {
  return [flip, more](vrd::AttributeMapBuilder& b) {
    b.setBool(L"textureFlipH", flip);
    if (more)
      more(b);
  };
}

Fill forceJFIF(bool flip) {
  return flipH(flip, [](vrd::AttributeMapBuilder& b) { b.setBool(L"forceJFIFHeaders", true); });
}

class JPEGSourcePassThrough : public jpegtest::JPEGEncoderTest {
protected:
  void SetUp() override {
    JPEGEncoderTest::SetUp();
    VRD_REQUIRE_JPEG_TOOLS();
    VRD_REQUIRE_EXIFTOOL();
    mFiles["jfif.jpg"] = jpegtest::cjpeg(jpegtest::netpbm(16, 32, jpegtest::gradient(16, 32)), 90);
    mFiles["exif.jpg"] = jpegtest::exiftool(mFiles["jfif.jpg"], {"-JFIF:all=", "-Make=X"});
    mFiles["exifxmp.jpg"] = jpegtest::exiftool(mFiles["exif.jpg"], {"-XMP-dc:Title=hi"});
    // 4:2:0 blocks are 16 rows high: no lossless vertical flip of 20 rows.
    mFiles["height20.jpg"] = jpegtest::cjpeg(jpegtest::netpbm(16, 20, jpegtest::gradient(16, 20)), 90);
    mFiles["upper.JPG"] = mFiles["jfif.jpg"];
    ASSERT_EQ(std::vector<int>({0xE1, 0xE1}), jpegtest::leadingMarkers(mFiles["exifxmp.jpg"]));
    for (const auto& [name, bytes] : mFiles)
      mURIs[name] = writeFile(name, bytes);
  }

  std::wstring writeFile(const std::string& name, const Bytes& bytes) {
    const std::filesystem::path path = mFolder.path() / name;
    std::ofstream(path, std::ios::binary) << jpegtest::text(bytes);
    return vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring();
  }

  static std::shared_ptr<vrdx::Texture> decode(const std::wstring& uri) {
    std::wstring warnings;
    const auto texture = vrdx::DataBackend::resolveTexture(nullptr, uri, nullptr, &warnings);
    EXPECT_TRUE(texture) << util::toUTF8FromUTF16(uri);
    EXPECT_EQ(L"", warnings);
    return texture;
  }

  /// What the encoder compresses for the pixels of \p texture when it has
  /// no source to pass through.
  static Bytes compressed(const std::shared_ptr<vrdx::Texture>& texture, const Fill& options) {
    const Bytes pixels(texture->getBuffer(), texture->getBuffer() + texture->getBufferSize());
    return encodeToBytes(JPG_ENCODER,
                         jpegtest::makeTexture(texture->getFormat(), texture->getWidth(), texture->getHeight(), pixels),
                         options);
  }

  vrdtest::TempFolder mFolder{"vrd-jpeg-pass-"};
  std::map<std::string, Bytes> mFiles;
  std::map<std::string, std::wstring> mURIs;
};

// Test when the file's bytes are written unchanged or losslessly flipped.
TEST_F(JPEGSourcePassThrough, FileCopiedOrFlippedLikeJpegtran) {
  const Bytes& file = mFiles["jfif.jpg"];
  const Bytes flipped = jpegtest::jpegtran(file, {"-copy", "all", "-perfect", "-flip", "vertical"});
  const auto base64 = [](vrd::AttributeMapBuilder& b) { b.setBool(L"textureBase64", true); };
  const auto larger = [](vrd::AttributeMapBuilder& b) { b.setInt(L"textureMaxDimension", 1000); };
  struct Case {
    const char* what;
    std::string uri; ///< query appended to jfif.jpg's URI
    Fill options;
    Bytes expected;
  };
  const std::vector<Case> cases = {
      {"decoded flipped, written flipped", "", flipH(true), file},
      {"decoded flipped, written unflipped", "", flipH(false), flipped},
      {"decoded unflipped, written unflipped", "?flipH=false", flipH(false), file},
      {"decoded unflipped, written flipped", "?flipH=false", flipH(true), flipped},
      {"base64 asked: raw bytes anyway", "", flipH(true, base64), file},
      {"maximum size above both sides", "", flipH(true, larger), file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrdtest::KeepingOutputCallbacks out;
    encode(JPG_ENCODER, c.options, {decode(mURIs["jfif.jpg"] + util::toUTF16FromOSNarrow(c.uri))}, &out);
    EXPECT_TRUE(out.texts.empty());
    ASSERT_EQ(1u, out.blobs.size());
    EXPECT_EQ(c.expected, out.blobs[0]);
  }
}

// Test forcing a JFIF header: the first APP1 goes (a second stays), a JFIF
// APP0 leads, also when flipping; a file that has one and no APP1 is copied.
TEST_F(JPEGSourcePassThrough, ForcedJFIFHeaderEqualsJpegtranOfTheCutFile) {
  struct Case {
    const char* file;
    bool flip;
  };
  for (const Case& c : {Case{"exif.jpg", true}, Case{"exif.jpg", false}, Case{"exifxmp.jpg", true},
                        Case{"exifxmp.jpg", false}}) {
    SCOPED_TRACE(std::string(c.file) + (c.flip ? " flipped" : " unflipped"));
    Bytes cut = jpegtest::withoutFirstAPP1(mFiles[c.file]);
    if (jpegtest::leadingMarkers(cut).empty() || jpegtest::leadingMarkers(cut)[0] != 0xE0)
      cut = jpegtest::withJFIFSegment(cut);
    std::vector<std::string> arguments = {"-copy", "all"};
    if (!c.flip)
      arguments.insert(arguments.end(), {"-perfect", "-flip", "vertical"});
    EXPECT_EQ(jpegtest::jpegtran(cut, arguments), encodeToBytes(JPG_ENCODER, decode(mURIs[c.file]), forceJFIF(c.flip)));
  }
  EXPECT_EQ(mFiles["jfif.jpg"], encodeToBytes(JPG_ENCODER, decode(mURIs["jfif.jpg"]), forceJFIF(true)));
}

// Test what rules the pass-through out: the pixels are compressed as if the
// texture had no source.
TEST_F(JPEGSourcePassThrough, OtherwiseThePixelsAreCompressed) {
  // A PNG source written by the plug-in's own PNG encoder.
  const auto pngTexture = jpegtest::makeTexture(vrdx::Texture::RGB8, 4, 2, jpegtest::gradient(4, 2));
  const std::wstring png = writeFile("source.png", encodeToBytes(L"com.ostrell.vrd.codecs.PNGEncoder", pngTexture));
  const auto half = [](vrd::AttributeMapBuilder& b) { b.setFloat(L"textureScalingFactor", 0.5); };
  struct Case {
    const char* what;
    std::wstring uri;
    Fill options;
  };
  const std::vector<Case> cases = {
      {"flip needed, height not a multiple of 16", mURIs["height20.jpg"], flipH(false)},
      {"scaled by 0.5", mURIs["jfif.jpg"], flipH(true, half)},
      {"a PNG source", png, flipH(true)},
      {"upper-case extension", mURIs["upper.JPG"], flipH(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto texture = decode(c.uri);
    const Bytes written = encodeToBytes(JPG_ENCODER, texture, c.options);
    EXPECT_EQ(compressed(texture, c.options), written);
  }
  // The mismatched flip of the upper-case file is still a lossless flip.
  EXPECT_EQ(jpegtest::jpegtran(mFiles["jfif.jpg"], {"-copy", "all", "-perfect", "-flip", "vertical"}),
            encodeToBytes(JPG_ENCODER, decode(mURIs["upper.JPG"]), flipH(false)));
}

// Test a JPGA source: only its JPEG part is considered and copied.
TEST_F(JPEGSourcePassThrough, JPGASourceCopiesItsJPEGPart) {
  const Bytes& jpeg = mFiles["jfif.jpg"];
  const std::string blob = vrdtest::makeJPGA(jpegtest::text(jpeg), vrdtest::deflate(std::string(16 * 32, '\x80')));
  const std::wstring uri =
      writeFile("blob.jpga", jpegtest::bytes(blob)) + L"?alphaMaskOffset=" + std::to_wstring(jpeg.size());
  const auto texture = decode(uri);
  ASSERT_EQ(vrdx::Texture::RGBA8, texture->getFormat());
  EXPECT_EQ(jpeg, encodeToBytes(JPG_ENCODER, texture, flipH(true)));
  EXPECT_EQ(jpegtest::jpegtran(jpeg, {"-copy", "all", "-perfect", "-flip", "vertical"}),
            encodeToBytes(JPG_ENCODER, texture, flipH(false)));
}

// Test an existing target in SKIP mode: the pass-through is refused, the
// compression that follows is refused the same way; both say so.
TEST_F(JPEGSourcePassThrough, KeptTargetIsRefusedTwiceAndNothingWritten) {
  vrdtest::KeepingOutputCallbacks existing;
  existing.openStatus = vrd::STATUS_FILE_ALREADY_EXISTS;
  mLog.clear();
  encode(JPG_ENCODER, flipH(true, vrdtest::skipExistingFiles(true)), {decode(mURIs["jfif.jpg"])}, &existing);
  EXPECT_TRUE(existing.blobs.empty());
  EXPECT_EQ(2u, existing.calls.size());
  size_t refusals = 0;
  for (const std::wstring& text : mLog.texts())
    refusals += text.find(L"refusing to overwrite") != std::wstring::npos ? 1 : 0;
  EXPECT_EQ(2u, refusals);
}

} // namespace
