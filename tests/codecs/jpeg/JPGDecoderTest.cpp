//===- tests/codecs/jpeg/JPGDecoderTest.cpp - JPEG and JPGA texture decoding ===//
//
// Pixels are compared with libjpeg-turbo's djpeg; fixtures come from cjpeg
// and PIL. Decoding runs through the data backend with the real codecs and
// adaptors plug-ins where the factory's choice matters, and on the decoder
// itself where a stream is enough.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPGDecoderFactory.h"
#include "codecs/jpeg/WorldFile.h"

#include "core/logging/RecordingLogHandler.h"

#include "codecs/jpeg/JPEGFixtures.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/Object.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/StreamAdaptorFactory.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>
#include <sstream>

namespace {

const std::vector<double> NO_DATA = {-1.0e10, -1.0e10, -1.0e10};

class JPGDecoderTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {plugins.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_ERROR, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  // A file of the test's folder, as a file URI text.
  std::wstring writeFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = mFolder.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(path.string()))->wstring();
  }

  vrdtest::TempFolder mFolder{"vrd-jpeg-"};
  const vrd::Object* mHandle = nullptr;
};

// The decoder on a stream, with \p key as the URI text and no resolve map.
std::shared_ptr<vrdx::Texture> decodeBytes(const std::string& bytes, const std::wstring& key, std::wstring& warnings) {
  jpeg::JPGDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(bytes);
  decoder.decode(results, stream, nullptr, key, nullptr, warnings);
  EXPECT_EQ(1u, results.size());
  return std::dynamic_pointer_cast<vrdx::Texture>(results.at(0));
}

// The texture's buffer with its rows in file order (top first) when
// \p flipped, else as it is.
std::string fileOrderRows(const vrdx::Texture& texture, bool flipped) {
  const size_t row = texture.getBufferSize() / texture.getHeight();
  const char* buffer = reinterpret_cast<const char*>(texture.getBuffer());
  std::string rows;
  for (uint32_t y = 0; y < texture.getHeight(); ++y)
    rows.append(buffer + (flipped ? texture.getHeight() - 1 - y : y) * row, row);
  return rows;
}

std::string failureText(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no std::runtime_error";
}

// Test decoding through the data backend: the plug-in's decoder is chosen,
// pixels equal djpeg's (rows reversed unless flipH=false), metadata follows
// the format; baseline, 4:2:0, progressive, RGB-coded and grey images.
TEST_F(JPGDecoderTest, PixelsEqualDjpegInBothRowOrders) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const struct {
    const char* name;
    uint32_t width, height;
    int channels;
    std::vector<std::string> arguments;
    vrdx::Texture::PixelFormat format;
    const wchar_t* unit;
  } cases[] = {
      {"two.jpg", 2, 2, 3, {"-quality", "100", "-baseline"}, vrdx::Texture::RGB8, L";;;"},
      {"subsampled.jpeg", 37, 23, 3, {"-quality", "75"}, vrdx::Texture::RGB8, L";;;"},
      {"progressive.jpg", 16, 9, 3, {"-progressive"}, vrdx::Texture::RGB8, L";;;"},
      {"rgbcoded.jpg", 11, 7, 3, {"-rgb"}, vrdx::Texture::RGB8, L";;;"},
      {"grey.jpg", 5, 3, 1, {"-quality", "90"}, vrdx::Texture::GREY8, L";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(c.width, c.height, c.channels), c.arguments);
    const vrdtest::PNMImage expected = vrdtest::djpeg(jpeg);
    const std::wstring uri = writeFile(c.name, jpeg);
    for (const bool flipped : {true, false}) {
      std::wstring warnings;
      const auto texture =
          vrdx::DataBackend::resolveTexture(nullptr, flipped ? uri : uri + L"?flipH=false", nullptr, &warnings);
      ASSERT_TRUE(texture);
      EXPECT_EQ(L"", warnings);
      EXPECT_EQ(c.format, texture->getFormat());
      EXPECT_EQ(c.width, texture->getWidth());
      EXPECT_EQ(c.height, texture->getHeight());
      EXPECT_EQ(expected.pixels, fileOrderRows(*texture, flipped));
      EXPECT_EQ(c.unit, texture->getString(vrdx::Texture::METADATA_KEY_UNIT));
      EXPECT_EQ(NO_DATA, texture->getFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE));
    }
  }
}

// Test the plug-in's choice of this decoder for the other URIs it takes: a
// ".jpga" file with its JPEG byte count, and an extension no decoder claims
// with the JPEG MIME type in the fragment (image-library decoders claim
// ".bin" and are chosen before this one).
TEST_F(JPGDecoderTest, ThePlugInChoosesItForJPGAAndTheMimeType) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(3, 2, 3), {"-quality", "95"});
  const std::string rgb = vrdtest::djpeg(jpeg).pixels;
  const std::wstring jpga = writeFile("t.jpga", vrdtest::makeJPGA(jpeg, vrdtest::deflate(std::string(6, '\x33'))));
  const std::wstring bin = writeFile("t.blob", jpeg);
  std::wstring warnings;
  const auto withAlpha = vrdx::DataBackend::resolveTexture(
      nullptr, jpga + L"?flipH=false&alphaMaskOffset=" + std::to_wstring(jpeg.size()), nullptr, &warnings);
  ASSERT_TRUE(withAlpha);
  EXPECT_EQ(vrdx::Texture::RGBA8, withAlpha->getFormat());
  EXPECT_EQ(std::string(6, '\x33'), [&] {
    std::string alphas;
    for (size_t i = 3; i < withAlpha->getBufferSize(); i += 4)
      alphas.push_back(static_cast<char>(withAlpha->getBuffer()[i]));
    return alphas;
  }());
  const auto typed = vrdx::DataBackend::resolveTexture(nullptr, bin + L"#mimetype=image/jpeg", nullptr, &warnings);
  ASSERT_TRUE(typed);
  EXPECT_EQ(vrdx::Texture::RGB8, typed->getFormat());
  EXPECT_EQ(rgb, fileOrderRows(*typed, true));
  EXPECT_EQ(L"", warnings);
}

// Test JPGA blobs: with the JPEG's byte count the plane becomes the alphas
// (plane row i belongs to scanline i), a short plane leaves alphas 0, a
// broken one fails; without the count the blob is a plain JPEG.
TEST_F(JPGDecoderTest, AlphaPlanesOfJPGABlobs) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(2, 2, 3), {"-quality", "100"});
  const std::string rgb = vrdtest::djpeg(jpeg).pixels;
  const std::wstring offset = L"?alphaMaskOffset=" + std::to_wstring(jpeg.size());
  const std::string fullPlane = vrdtest::deflate(std::string("\x0A\x14\x1E\x28", 4));
  const struct {
    const char* name;
    std::string blob;
    std::wstring query;
    vrdx::Texture::PixelFormat format;
    std::string alphasInFileOrder; // empty: RGB8
  } cases[] = {
      {"plane", vrdtest::makeJPGA(jpeg, fullPlane), offset, vrdx::Texture::RGBA8, "\x0A\x14\x1E\x28"},
      {"plane, rows kept", vrdtest::makeJPGA(jpeg, fullPlane), offset + L"&flipH=false", vrdx::Texture::RGBA8,
       "\x0A\x14\x1E\x28"},
      {"short plane", vrdtest::makeJPGA(jpeg, vrdtest::deflate("\x0A\x14\x1E")), offset, vrdx::Texture::RGBA8,
       std::string("\x0A\x14\x1E\x00", 4)},
      {"no count", vrdtest::makeJPGA(jpeg, fullPlane), L"", vrdx::Texture::RGB8, ""},
      {"count at the end", jpeg, offset, vrdx::Texture::RGBA8, "\xFF\xFF\xFF\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool flipped = c.query.find(L"flipH=false") == std::wstring::npos;
    std::wstring warnings;
    const auto texture = decodeBytes(c.blob, L"file:/d/x.jpga" + c.query, warnings);
    EXPECT_EQ(L"", warnings);
    ASSERT_EQ(c.format, texture->getFormat());
    const std::string rows = fileOrderRows(*texture, flipped);
    if (c.format == vrdx::Texture::RGB8) {
      EXPECT_EQ(rgb, rows);
      EXPECT_EQ(L";;;", texture->getString(vrdx::Texture::METADATA_KEY_UNIT));
      continue;
    }
    EXPECT_EQ(L";", texture->getString(vrdx::Texture::METADATA_KEY_UNIT));
    std::string colours, alphas;
    for (size_t i = 0; i < rows.size(); i += 4) {
      colours.append(rows, i, 3);
      alphas.push_back(rows[i + 3]);
    }
    EXPECT_EQ(rgb, colours);
    EXPECT_EQ(c.alphasInFileOrder, alphas);
  }

  // Failures: a cut plane, a grey JPEG with a count, a count that is no number.
  std::string cut = fullPlane.substr(0, fullPlane.size() - 3);
  std::wstring warnings;
  EXPECT_EQ("JPEGA file has corrupt alpha data.",
            failureText([&] { decodeBytes(vrdtest::makeJPGA(jpeg, cut), L"file:/d/x.jpga" + offset, warnings); }));
  EXPECT_EQ(L"file:/d/x.jpga" + offset + L" is not a valid JPEG file and cannot be read.\n", warnings);

  const std::string grey = vrdtest::cjpeg(vrdtest::makePNM(2, 1, 1), {});
  const std::wstring greyKey = L"file:/d/g.jpg?alphaMaskOffset=" + std::to_wstring(grey.size());
  warnings.clear();
  EXPECT_EQ("Unsupported single channel JPEG file with additional alpha channel",
            failureText([&] { decodeBytes(grey, greyKey, warnings); }));
  EXPECT_EQ(greyKey + L" is not a valid JPEG file and cannot be read.\n", warnings);

  warnings.clear();
  try {
    decodeBytes(jpeg, L"file:/d/x.jpga?alphaMaskOffset=abc", warnings);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ("invalid stoull argument", error.what());
  }
  EXPECT_EQ(L"", warnings);
}

// Test CMYK images (as PIL writes them, Adobe-inverted): RGB from the
// samples the library delivers, c × k / 255 per channel.
TEST_F(JPGDecoderTest, CMYKBecomesRGB) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  // Writes a CMYK JPEG of ink values and prints its bytes in hex, then the
  // decoded samples in the library's inverted form (255 - ink), one line.
  const char* script = R"(
import io, sys
from PIL import Image
inks = [(0, 127, 255, 0), (0, 127, 255, 127), (200, 10, 60, 30), (255, 255, 255, 255)]
image = Image.new("CMYK", (2, 2))
image.putdata(inks)
out = io.BytesIO()
image.save(out, "JPEG", quality=100, subsampling=0)
data = out.getvalue()
back = Image.open(io.BytesIO(data))
samples = [255 - v for pixel in back.getdata() for v in pixel]
print(data.hex())
print(" ".join(str(v) for v in samples))
)";
  std::istringstream lines(vrdtest::runPython(script));
  std::string hex, samplesLine;
  std::getline(lines, hex);
  std::getline(lines, samplesLine);
  std::string jpeg;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    jpeg.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::vector<int> samples;
  std::istringstream in(samplesLine);
  for (int v; in >> v;)
    samples.push_back(v);
  ASSERT_EQ(16u, samples.size());
  std::string expected;
  for (size_t p = 0; p < 4; ++p)
    for (size_t c = 0; c < 3; ++c)
      expected.push_back(static_cast<char>(samples[p * 4 + c] * samples[p * 4 + 3] / 255));

  std::wstring warnings;
  const auto texture = decodeBytes(jpeg, L"file:/d/c.jpg?flipH=false", warnings);
  EXPECT_EQ(vrdx::Texture::RGB8, texture->getFormat());
  EXPECT_EQ(expected, fileOrderRows(*texture, false));
  // Near the inks the test wrote: (255, 128, 0, 255) → (255, 128, 0) and
  // k = 128 → (128, 64, 0), within the lossy coding.
  const uint8_t* rgb = texture->getBuffer();
  for (const auto& [index, want] :
       std::vector<std::pair<int, std::array<int, 3>>>{{0, {255, 128, 0}}, {1, {128, 64, 0}}})
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(want[c], rgb[index * 3 + c], 3) << index << " " << c;

  const std::string withPlane = vrdtest::makeJPGA(jpeg, vrdtest::deflate("\x01\x02\x03\x04"));
  const auto rgba =
      decodeBytes(withPlane, L"file:/d/c.jpga?flipH=false&alphaMaskOffset=" + std::to_wstring(jpeg.size()), warnings);
  ASSERT_EQ(vrdx::Texture::RGBA8, rgba->getFormat());
  for (size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(std::string(expected, p * 3, 3),
              std::string(reinterpret_cast<const char*>(rgba->getBuffer()) + p * 4, 3));
    EXPECT_EQ(p + 1, rgba->getBuffer()[p * 4 + 3]);
  }
  EXPECT_EQ(L"", warnings);
}

// Test damaged input: a stream cut before its end marker still decodes with
// the library's warning; bytes that are no JPEG, an empty stream and an
// image beyond the pixel limit fail with the warning line.
TEST_F(JPGDecoderTest, DamagedAndForeignStreams) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(32, 32, 3), {"-quality", "90"});
  std::wstring warnings;
  const auto texture = decodeBytes(jpeg.substr(0, jpeg.size() * 2 / 3), L"cut.jpg", warnings);
  EXPECT_EQ(32u, texture->getHeight());
  EXPECT_EQ(L"JPEG file is corrupt: Corrupt JPEG data: premature end of data segment\n", warnings);

  const struct {
    const char* name;
    std::string bytes;
    std::string message;
  } failures[] = {
      {"text", "not a picture at all", "Not a JPEG file: starts with 0x6e 0x6f"},
      {"empty", "", "Empty input file"},
      {"huge", vrdtest::withDeclaredSize(jpeg, 65500, 65500),
       "JPEG image of 65500 x 65500 pixels exceeds the limit of 268435456 pixels"},
      {"just above the limit", vrdtest::withDeclaredSize(jpeg, 16385, 16384),
       "JPEG image of 16385 x 16384 pixels exceeds the limit of 268435456 pixels"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    warnings.clear();
    EXPECT_EQ(f.message, failureText([&] { decodeBytes(f.bytes, L"bad.jpg", warnings); }));
    EXPECT_EQ(L"bad.jpg is not a valid JPEG file and cannot be read.\n", warnings);
  }
}

// Test world files beside the image: the geotransform moves the centre of
// the upper-left pixel to its corner, also under a German locale; malformed
// files give the warning and no geotransform.
TEST_F(JPGDecoderTest, WorldFilesGiveTheGeotransform) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(4, 4, 3), {});
  std::wstring warnings;
  const std::vector<double> plain =
      decodeBytes(jpeg, L"file:/nowhere/p.jpg", warnings)->getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM);
  const std::vector<double> shifted = {100, 1, 0, 201, 0, -1};
  ASSERT_NE(shifted, plain);
  const struct {
    const char* name;
    const char* worldFile; // beside tex.jpg under that name
    const char* text;
    const wchar_t* query;
    std::vector<double> transform;
    const wchar_t* warnings;
  } cases[] = {
      {"lines", "tex.jgw", "1\n0\n0\n-1\n100.5\n200.5\n", L"", shifted, L""},
      {"query", "tex.jgw", "1\n0\n0\n-1\n100.5\n200.5\n", L"?flipH=false", shifted, L""},
      {"no world file", "unrelated.txt", "1 0 0 -1 100.5 200.5", L"?flipH=false", plain, L""},
      {"blanks, exponents", "tex.jgw", "  1e0 0\t0 -1.0 1.005E2 200.5 trailing words", L"", shifted, L""},
      {"last candidate", "tex.wld", "2 0 0 -2 10 20", L"", {9, 2, 0, 21, 0, -2}, L""},
      {"five numbers", "tex.jgw", "1 0 0 -1 100.5", L"", plain, L"Geotransform file contains invalid data.\n"},
      {"decimal comma", "tex.jgw", "1,0 0 0 -1 100.5 200.5", L"", plain, L"Geotransform file contains invalid data.\n"},
  };
  for (const std::locale& locale : {std::locale::classic(), *german}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      vrdtest::TempFolder folder("vrd-jpeg-world-");
      std::ofstream(folder.path() / "tex.jpg", std::ios::binary) << jpeg;
      std::ofstream(folder.path() / c.worldFile, std::ios::binary) << c.text;
      const std::wstring uri =
          vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((folder.path() / "tex.jpg").string()))->wstring();
      warnings.clear();
      const auto texture = vrdx::DataBackend::resolveTexture(nullptr, uri + c.query, nullptr, &warnings);
      ASSERT_TRUE(texture);
      EXPECT_EQ(c.transform, texture->getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM));
      EXPECT_EQ(c.warnings, warnings);
    }
  }
}

// Records the paths the decoder's world-file probes open.
std::mutex gProbeMutex;
std::vector<std::wstring> gProbes;

class ProbeAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    gProbes.push_back(uri->getPath());
    return nullptr;
  }
  void destroyStream(std::istream* stream) const override { delete stream; }
};

class ProbeAdaptorFactory : public vrdx::StreamAdaptorFactory {
public:
  vrdx::Extension* create() const override { return new ProbeAdaptor; }
  const std::wstring& getID() const override { return id(); }
  const std::wstring& getName() const override { return id(); }
  const std::wstring& getDescription() const override { return id(); }
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override { return uri->getScheme() == L"probe"; }
  static const std::wstring& id() {
    static const std::wstring text = L"test.ProbeAdaptor";
    return text;
  }
};

// Test the world-file candidates and their order, upper case first, without
// the key's query and fragment; a key whose only dot is in a folder name or
// query, or without a dot, probes nothing.
TEST_F(JPGDecoderTest, WorldFileProbeOrder) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  vrdx::ExtensionManager::instance().addFactory(new ProbeAdaptorFactory);
  const std::string jpeg = vrdtest::cjpeg(vrdtest::makePNM(2, 2, 3), {});
  const struct {
    const wchar_t* key;
    std::vector<std::wstring> probes;
  } cases[] = {
      {L"probe:/d/tex.jpg",
       {L"/d/tex.JGW", L"/d/tex.jgw", L"/d/tex.JPGW", L"/d/tex.jpgw", L"/d/tex.JPW", L"/d/tex.jpw", L"/d/tex.WLD",
        L"/d/tex.wld"}},
      {L"probe:/d/Tex.JPEG",
       {L"/d/Tex.JGW", L"/d/Tex.jgw", L"/d/Tex.JPEGW", L"/d/Tex.jpegw", L"/d/Tex.JPW", L"/d/Tex.jpw", L"/d/Tex.WLD",
        L"/d/Tex.wld"}},
      {L"probe:/d/tex.jpga?flipH=false#mimetype=image/jpeg",
       {L"/d/tex.JAW", L"/d/tex.jaw", L"/d/tex.JPGAW", L"/d/tex.jpgaw", L"/d/tex.JPW", L"/d/tex.jpw", L"/d/tex.WLD",
        L"/d/tex.wld"}},
      {L"probe:/models.old/tex", {}},
      {L"probe:/models.old/tex?v=1.2", {}},
      {L"probe:/d/tex", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.key));
    gProbes.clear();
    std::wstring warnings;
    decodeBytes(jpeg, c.key, warnings);
    EXPECT_EQ(c.probes, gProbes);
    EXPECT_EQ(L"", warnings);
  }
}

// Test the number reader of world files on its own: notation, special
// values, what may follow a number.
TEST(WorldFileNumbers, ReadsSixNumbersOrRefuses) {
  const struct {
    const char* text;
    std::array<double, 6> numbers;
  } good[] = {
      {"1 0 0 -1 100.5 200.5", {1, 0, 0, -1, 100.5, 200.5}},
      {"\n\t1e2\r\n-2.5E-1\v0\f0 7 8 anything after", {100, -0.25, 0, 0, 7, 8}},
      {"INF -infinity 0 0 1 2", {HUGE_VAL, -HUGE_VAL, 0, 0, 1, 2}},
  };
  for (const auto& g : good)
    EXPECT_EQ(g.numbers, jpeg::parseWorldFileNumbers(g.text)) << g.text;
  const auto nan = jpeg::parseWorldFileNumbers("NaN nan 1 2 3 4");
  EXPECT_TRUE(std::isnan(nan[0]) && std::isnan(nan[1]));
  for (const char* bad : {"", "1 2 3 4 5", "1 2 3 4 5 6x", "1,5 2 3 4 5 6", "+1 2 3 4 5 6", "0x10 1 2 3 4 5"})
    EXPECT_EQ("Cannot parse number.", failureText([&] { jpeg::parseWorldFileNumbers(bad); })) << bad;
}

// Test the factory: the row's texts, its extensions (".jpga" included) and
// the MIME type fragment for other extensions; it makes JPEG decoders.
TEST(JPGDecoderFactory, DescribesItselfAndChoosesURIs) {
  const std::unique_ptr<jpeg::JPGDecoderFactory> factory(new jpeg::JPGDecoderFactory);
  EXPECT_EQ(L"com.ostrell.vrd.codecs.JPGDecoder", factory->getID());
  EXPECT_EQ(L"JPEG JFIF Image Decoder", factory->getName());
  EXPECT_EQ(L"Reads JPEG JFIF images into textures", factory->getDescription());
  EXPECT_EQ(vrd::CT_TEXTURE, factory->getContentType());
  EXPECT_EQ(vrdx::Extension::ET_DECODER, factory->getExtensionType());
  EXPECT_EQ(1.0f, factory->getMerit());
  const std::unique_ptr<vrdx::Extension> decoder(factory->create());
  EXPECT_NE(nullptr, dynamic_cast<jpeg::JPGDecoder*>(decoder.get()));
  const struct {
    const wchar_t* uri;
    bool handled;
  } cases[] = {
      {L"file:/a/x.jpg", true},  {L"file:/a/x.JPEG", true},
      {L"file:/a/x.jpga", true}, {L"file:/a/x.bin#mimetype=image/jpeg", true},
      {L"file:/a/x.bin", false}, {L"file:/a/x.bin#mimetype=image/png", false},
      {L"file:/a/x.png", false}, {L"file:/a/x.bin#mimetype=image%2Fjpeg", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.handled, factory->canHandleURI(vrdx::URI::create(c.uri))) << util::toUTF8FromUTF16(c.uri);
}

// Test the start-up listing of the real plug-in: row 7's line, once.
TEST(JPGDecoderFactory, StartUpListsIt) {
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring plugins = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {plugins.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_DEBUG, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  // The id padded to 45 characters.
  const std::wstring line = L"    com.ostrell.vrd.codecs.JPGDecoder" + std::wstring(12, L' ') +
                            L" (1.0) Reads JPEG JFIF images into textures";
  const std::vector<std::wstring> texts = handler.texts();
  EXPECT_EQ(1, std::count(texts.begin(), texts.end(), line));
  handle->destroy();
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

// Test hostile input: seeded truncations and byte flips of JPEG and JPGA
// fixtures, read with and without the alpha count, either give a texture or
// a std::runtime_error (the sanitizer builds watch for the rest).
TEST_F(JPGDecoderTest, MutatedStreamsFailCleanly) {
  VRD_REQUIRE_JPEG_CODEC_TOOLS();
  const std::string baseline = vrdtest::cjpeg(vrdtest::makePNM(24, 17, 3), {"-quality", "80"});
  const std::string progressive = vrdtest::cjpeg(vrdtest::makePNM(24, 17, 3), {"-progressive"});
  const std::string grey = vrdtest::cjpeg(vrdtest::makePNM(9, 9, 1), {"-quality", "50"});
  std::string plane(24 * 17, '\x7F');
  const std::string jpga = vrdtest::makeJPGA(baseline, vrdtest::deflate(plane));
  const std::wstring offset = L"?alphaMaskOffset=" + std::to_wstring(baseline.size());
  std::mt19937 random(20261217);
  size_t decoded = 0, refused = 0;
  for (const std::string* fixture : {&baseline, &progressive, &grey, &jpga})
    for (const std::wstring& query : {std::wstring(), offset})
      for (int round = 0; round < 150; ++round) {
        std::string bytes = *fixture;
        if (round % 3 == 0)
          bytes.resize(random() % bytes.size());
        else
          for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        std::wstring warnings;
        jpeg::JPGDecoder decoder;
        std::vector<std::shared_ptr<vrdx::Content>> results;
        std::istringstream stream(bytes);
        try {
          decoder.decode(results, stream, nullptr, L"m.jpga" + query, nullptr, warnings);
          ASSERT_EQ(1u, results.size());
          ++decoded;
        } catch (const std::runtime_error&) {
          ASSERT_NE(std::wstring::npos, warnings.find(L"is not a valid JPEG file and cannot be read.\n"));
          ++refused;
        }
      }
  EXPECT_GT(decoded, 0u);
  EXPECT_GT(refused, 0u);
}

} // namespace
