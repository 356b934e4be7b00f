// The PNG, TIFF and raw encoders through the real codecs plug-in: what the
// host gets from vrd::encodeTexture and from encoders the extension manager
// makes, read back by PIL, the image library's command-line tools, pngcheck
// and tiffinfo.
#include "codecs/common/PluginEncoderTesting.h"
#include "codecs/common/TextureExport.h"
#include "codecs/gdal/GDALDecoderTable.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/OtherContent.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"
#include "support/Thrown.h"

#include "vrd/Annotation.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/Init.h"
#include "vrd/Texture.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

namespace {

using Map = vrdtest::OptionMap;
using Fill = vrdtest::OptionFill;
namespace fs = std::filesystem;

// These ids are also compared by address further down, as in c.encoder == PNG. That works only
// because the test tables and loops take these very constants; an equal string literal written
// elsewhere could have another address and compare unequal.
const wchar_t* const PNG = L"com.ostrell.vrd.codecs.PNGEncoder";
const wchar_t* const TIFF = L"com.ostrell.vrd.codecs.TIFFEncoder";
const wchar_t* const RAW = L"com.ostrell.vrd.codecs.RAWEncoder";

using vrdtest::KeepingOutputCallbacks;

// A texture as a host describes it: format name, size and bare bytes. The encoders get the bytes
// as a plain pointer without a length, so the vector must hold width x height x pixel size bytes.
// For example, 4 x 3 RGB8 needs 36.
struct Pixels {
  const wchar_t* format;
  uint32_t width, height;
  std::vector<uint8_t> bytes;
  Fill metadata; ///< more texture metadata
};

// Copies the values in the byte order of the machine. The expected 16-bit readings are packed as
// little-endian, so the comparisons count on a little-endian host.
template <typename T> std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Each value is kept modulo 256: the default step gives 11, 48, 85 and so on, and the eighth byte,
// 7 * 37 + 11 = 270, becomes 14. With an odd step 256 consecutive bytes all differ, so a swapped
// channel, shifted pixel or reversed row shows in a comparison.
std::vector<uint8_t> ramp(size_t count, int step = 37) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(i * step + 11);
  return bytes;
}

// Keeps the order of the bytes within a row and turns only the order of the rows; applied twice it
// gives the input back. rowBytes must not be zero, and bytes after the last full row are dropped.
std::vector<uint8_t> reverseRows(const std::vector<uint8_t>& bytes, size_t rowBytes) {
  std::vector<uint8_t> out;
  // The test compares before it decrements, so the body sees the last row index down to 0 without
  // the unsigned counter wrapping. With 36 bytes and 12 a row it takes rows 2, 1, 0.
  for (size_t row = bytes.size() / rowBytes; row-- > 0;)
    out.insert(out.end(), bytes.begin() + static_cast<long>(row * rowBytes),
               bytes.begin() + static_cast<long>((row + 1) * rowBytes));
  return out;
}

// Lower-case digits, two for each byte, match what Python's bytes.hex() prints, so both sides can
// be compared as text and a failure shows the differing bytes.
std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// Removes the line end that Python's print adds. Only newlines and spaces at the end go; the start
// of the text stays as it is.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return text;
}

/// The core over the built plug-ins, writing into a fresh folder; debug
/// records are kept.
class GDALTextureEncoders : public vrdtest::PluginRuntimeTest {
protected:
  void SetUp() override {
    // The level is set before the base set-up runs, so it is already in place for whatever is
    // logged there. Several tests look for exact debug lines and would not find them at a higher
    // threshold.
    mLogLevel = vrd::LOG_DEBUG;
    PluginRuntimeTest::SetUp();
    mFolder = std::make_unique<vrdtest::TempFolder>("vrd-gdal-encoders-");
  }

  fs::path path(const std::string& name) const { return mFolder->path() / name; }

  // The map that describes the texture to vrd::encodeTexture. The extra metadata is filled in last
  // and may be null, which leaves just format, width and height.
  Map metadataOf(const Pixels& p) {
    return vrdtest::makeOptionMap([&](vrd::AttributeMapBuilder& b) {
      b.setString(L"format", p.format);
      b.setInt(L"width", static_cast<int32_t>(p.width));
      b.setInt(L"height", static_cast<int32_t>(p.height));
      if (p.metadata)
        p.metadata(b);
    });
  }

  /// Encodes \p p into the file \p name of the folder through file callbacks.
  vrd::Status encodeToFile(const wchar_t* encoder, const Pixels& p, const std::string& name, const Fill& options) {
    // The name is set before the caller's options are applied, and null options leave the
    // encoder's other defaults in force. The name is given with its extension, since the tests
    // open the file under exactly this name.
    const Map given = validatedOptions(encoder, [&](vrd::AttributeMapBuilder& b) {
      b.setString(L"textureName", util::toUTF16FromOSNarrow(name).c_str());
      if (options)
        options(b);
    });
    // Starts as an error, so the check below passes only if create really reported success.
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> out(vrd::FileOutputCallbacks::create(
        mFolder->path().wstring().c_str(), vrd::SimpleOutputCallbacks::SE_UTF8, nullptr, &status));
    // An ASSERT cannot stand here because the function returns a value. The status of the encoding
    // goes back to the caller, who decides whether to stop on it.
    EXPECT_EQ(vrd::STATUS_OK, status);
    return vrd::encodeTexture(metadataOf(p).get(), p.bytes.data(), encoder, given.get(), out.get());
  }

  /// The one byte blob \p encoder writes for \p p.
  std::vector<uint8_t> encodeToBytes(const wchar_t* encoder, const Pixels& p, const Fill& options) {
    // Collects the output in memory instead of in a file, for tests that look at the bytes
    // themselves. Passing null options encodes with the defaults.
    KeepingOutputCallbacks out;
    EXPECT_EQ(vrd::STATUS_OK, vrd::encodeTexture(metadataOf(p).get(), p.bytes.data(), encoder,
                                                 validatedOptions(encoder, options).get(), &out));
    EXPECT_EQ(1u, out.blobs.size());
    // A failed count above does not end the function, so the empty case is handled here instead of
    // reading past the end of blobs.
    return out.blobs.empty() ? std::vector<uint8_t>() : out.blobs[0];
  }

  /// Runs a fresh encoder of the manager on \p texture, writing into the folder.
  void encodeTextureObject(const wchar_t* encoder, const std::shared_ptr<vrdx::Texture>& texture, const Fill& options) {
    // This goes past vrd::encodeTexture, which takes bare pixels, so that the encoder sees a
    // texture object that can know its source. The options and callbacks are declared before the
    // encoder and so outlive it, since it is made from plain pointers to both. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    const Map validated = validatedOptions(encoder, options);
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> out(vrd::FileOutputCallbacks::create(
        mFolder->path().wstring().c_str(), vrd::SimpleOutputCallbacks::SE_UTF8, nullptr, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    const auto made = vrdx::ExtensionManager::instance().createEncoder(encoder, validated.get(), out.get());
    ASSERT_NE(nullptr, made);
    made->encode(std::vector<std::shared_ptr<vrdx::Content>>{texture});
  }

  // Null until SetUp has run. Every test gets its own fixture object and so its own folder, which
  // is why file names may repeat between tests.
  std::unique_ptr<vrdtest::TempFolder> mFolder;
};

// The PIL reading of \p file: "<mode> <width>x<height> <hex of the bytes>";
// 16-bit grey (mode "I") as little-endian 16-bit samples.
std::string pilReading(const fs::path& file) {
  // The path travels on standard input, so it needs no quoting inside the script. PIL's mode "I"
  // holds 32-bit integers, whose plain bytes would be four for each sample; packing them as '<H'
  // gives two, comparable with the texture's own bytes.
  return trimmed(vrdtest::runPython("import sys, struct\nfrom PIL import Image\n"
                                    "im = Image.open(sys.stdin.read().strip())\n"
                                    "data = im.tobytes() if im.mode != 'I' else "
                                    "b''.join(struct.pack('<H', v) for v in im.getdata())\n"
                                    "print(im.mode, '%dx%d' % im.size, data.hex())\n",
                                    file.string()));
}

// Creates each encoder's description, validates an empty set of options through it to obtain the
// defaults, then checks keys, values, annotations and choices against the tables below.
TEST_F(GDALTextureEncoders, DescriptionsListDefaultsWithTheirTypesAndAnnotations) {
  struct Default {
    const wchar_t* key;
    std::wstring value; ///< the value as text
  };
  // Builds the list for one encoder: eight entries with compression and seven without. The texts
  // carry the type in front, so a default of the right value but the wrong type fails too.
  const auto defaultsOf = [](const std::wstring& name, bool compression) {
    std::vector<Default> d = {{L"textureName", name},
                              {L"textureMaxDimension", L"int 0"},
                              {L"textureScalingFactor", L"float 1"},
                              {L"textureFixedDimensions", L"int[] 0 0"},
                              {L"textureBase64", L"bool 0"},
                              {L"textureFlipH", L"bool 0"}};
    if (compression)
      d.push_back({L"textureCompression", L"int 6"});
    d.push_back({L"existingFiles", L"string OVERWRITE"});
    return d;
  };
  struct Case {
    const wchar_t* encoder;
    const wchar_t* extensions;
    std::vector<Default> defaults;
  };
  const std::vector<Case> cases = {
      {PNG, L".png;", defaultsOf(L"string texture.png", true)},
      {TIFF, L".tif;.tiff;", defaultsOf(L"string texture.tif", false)},
      {RAW, L".mem;", defaultsOf(L"string texture.mem", false)},
  };
  // Each option's display annotations, and the name of a fifth one.
  struct Annotated {
    // The option's key, four display annotations and their expected arguments. With extra null the
    // option must have exactly four annotations; otherwise exactly five, the fifth being named by
    // extra.
    vrdtest::AnnotatedOption option;
    const wchar_t* extra;
  };
  const std::vector<Annotated> shared = {
      {{L"textureName", L"Texture Name", L"Texture base name.", 15100, L"Texture Settings", 4}, nullptr},
      {{L"textureMaxDimension", L"Maximum Size", L"Maximum size of texture resolution (0 = no limit).", 15110,
        L"Texture Settings", 4},
       nullptr},
      {{L"textureScalingFactor", L"Scaling Factor", L"Texture scaling factor.", 15120, L"Texture Settings", 4},
       L"@Range"},
      {{L"textureFixedDimensions", L"Fixed Size", L"Fixed texture width and height (priority over scaling option).",
        15125, L"Texture Settings", 4},
       L"@Point2D"},
      {{L"textureBase64", L"Base64 Encoding", L"Convert to Base64 after encoding.", 15130, L"Texture Settings", 4},
       nullptr},
      {{L"textureFlipH", L"Flip Horizontally", L"Flip texture horizontally before encoding.", 15140,
        L"Texture Settings", 4},
       nullptr},
      {{L"existingFiles", L"Existing Files",
        L"Specifies how files should be written during the export run. The log file will be written anyways.", 7100,
        L"Advanced Settings", 5},
       L"@Range"},
  };
  const Annotated compression = {
      {L"textureCompression", L"PNG Image Compression", L"PNG texture compression.", 17100, L"Texture Settings", 4},
      L"@Range"};
  for (const Case& c : cases) {
    const std::string encoder = util::toUTF8FromUTF16(c.encoder);
    SCOPED_TRACE(encoder);
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(c.encoder));
    ASSERT_NE(nullptr, info.get());
    EXPECT_STREQ(c.extensions, info->getExtensions());
    size_t count = 0;
    const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
    ASSERT_EQ(c.defaults.size(), count);
    const vrd::AttributeMap* validated = nullptr;
    // No options go in, so every value found in the resulting map is one the encoder filled in
    // itself.
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
    const Map defaults(validated);
    // The map keeps no order: keys compare as sets.
    std::set<std::wstring> listed(keys, keys + count);
    for (const Default& d : c.defaults) {
      EXPECT_EQ(1u, listed.count(d.key)) << util::toUTF8FromUTF16(d.key);
      EXPECT_EQ(d.value, vrdtest::optionValueText(*defaults, d.key)) << util::toUTF8FromUTF16(d.key);
    }
    std::vector<Annotated> annotated = shared;
    // An address comparison, valid because the case table holds the same constant.
    if (c.encoder == PNG)
      annotated.push_back(compression);
    for (const Annotated& a : annotated) {
      const std::string key = util::toUTF8FromUTF16(a.option.key);
      vrdtest::expectAnnotations(*info, a.option);
      EXPECT_EQ(a.extra != nullptr ? 5u : 4u, info->getNumAnnotations(a.option.key)) << key;
      if (a.extra == nullptr)
        continue;
      const vrd::Annotation* extra = vrdtest::findAnnotation(*info, a.option.key, a.extra);
      ASSERT_NE(nullptr, extra) << key;
      // Only the compression range has its limits checked, 1 to 9. For the other options the
      // presence of the extra annotation is enough.
      if (a.option.key == std::wstring(L"textureCompression")) {
        ASSERT_EQ(2u, extra->getNumArguments());
        EXPECT_EQ(1.0, extra->getArgument(0)->getFloat());
        EXPECT_EQ(9.0, extra->getArgument(1)->getFloat());
      }
    }
    // Pairs of the stored value and the text shown for it, compared in their listed order.
    const std::vector<std::pair<std::wstring, std::wstring>> choices = {{L"OVERWRITE", L"Overwrite existing files"},
                                                                        {L"SKIP", L"Skip existing files"}};
    EXPECT_EQ(choices, vrdtest::choicesOf(*info, L"existingFiles"));
  }
}

// Each case is written to a PNG file and read back by PIL. Afterwards two of the files, chosen by
// their index in the table, are read by other tools as well.
TEST_F(GDALTextureEncoders, PNGPixelsReadBackAsTheTextureHasThem) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const float nd = -9999;
  struct Case {
    const char* what;
    Pixels pixels;
    bool flip;
    std::string expected; ///< PIL's reading
  };
  const std::vector<uint8_t> rgb = ramp(4 * 3 * 3);
  const std::vector<uint8_t> rgba = ramp(3 * 2 * 4, 53);
  const std::vector<uint8_t> grey = ramp(5 * 2, 29);
  // Values such as 258 (0x0102) and 4660 (0x1234) have two different bytes. PNG stores samples
  // with the high byte first, so a forgotten swap would turn 258 into 513 and fail.
  const std::vector<uint16_t> grey16 = {0, 1, 258, 65535, 4660, 30000};
  const std::vector<float> floats = {0, 1, 2, 3, nd, 1.5f};
  // The float samples are stretched to 0..255 over their valid range. Without the no-data value
  // that range is 0 to 3, so each unit is worth 85: 2 gives 170, and 1.5 gives 127.5, cut to 127.
  // The no-data pixel itself becomes 0. Were -9999 counted as the minimum, the other samples would
  // crowd at the top.
  const std::vector<uint8_t> stretched = {0, 85, 170, 255, 0, 127};
  const std::vector<Case> cases = {
      {"RGB8", {L"RGB8", 4, 3, rgb, nullptr}, false, "RGB 4x3 " + hex(rgb)},
      {"RGB8 flipped", {L"RGB8", 4, 3, rgb, nullptr}, true, "RGB 4x3 " + hex(reverseRows(rgb, 12))},
      {"RGBA8", {L"RGBA8", 3, 2, rgba, nullptr}, false, "RGBA 3x2 " + hex(rgba)},
      {"GREY8 flipped", {L"GREY8", 5, 2, grey, nullptr}, true, "L 5x2 " + hex(reverseRows(grey, 5))},
      {"GREY16", {L"GREY16", 3, 2, bytesOf(grey16), nullptr}, false, "I 3x2 " + hex(bytesOf(grey16))},
      {"FLOAT32 with no-data",
       {L"FLOAT32", 3, 2, bytesOf(floats),
        [&](vrd::AttributeMapBuilder& b) {
          const double v = nd;
          b.setFloatArray(L"noDataValue", &v, 1);
        }},
       false,
       "L 3x2 " + hex(stretched)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The index is the distance from the start of the table, giving p0.png to p5.png. The checks
    // after the loop open p0.png as the plain RGB8 case and p4.png as the GREY16 case, so new
    // cases belong at the end or those names must change too.
    const std::string name = std::string("p") + std::to_string(&c - cases.data()) + ".png";
    ASSERT_EQ(vrd::STATUS_OK, encodeToFile(PNG, c.pixels, name,
                                           [&](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", c.flip); }));
    EXPECT_EQ(c.expected, pilReading(path(name)));
  }
  // The library's own reader agrees: band-sequential bytes of the RGB8 file.
  const std::string png = path("p0.png").string();
  const std::string envi = path("p0.envi").string();
  // ENVI keeps its header in a separate file, so the file read below holds nothing but samples.
  // With BSQ interleave all red samples come first, then all green, then all blue.
  vrdtest::runProgram("gdal_translate", {"-q", "-of", "ENVI", "-co", "INTERLEAVE=BSQ", png, envi});
  std::vector<uint8_t> planes;
  // Builds the same layout from the pixel-interleaved source: for each band it starts at that
  // band's offset and steps over three bytes, giving 12 + 12 + 12 bytes for 4 x 3 pixels.
  for (size_t band = 0; band < 3; ++band)
    for (size_t i = band; i < rgb.size(); i += 3)
      planes.push_back(rgb[i]);
  const std::vector<unsigned char> written = vrdtest::readBytes(envi);
  EXPECT_EQ(hex(planes), hex(std::vector<uint8_t>(written.begin(), written.end())));
  // pngcheck names the 16-bit file's depth.
  const std::string check = vrdtest::runProgram("pngcheck", {"-v", path("p4.png").string()});
  EXPECT_NE(std::string::npos, check.find("16-bit grayscale")) << check;
}

// The level itself is not stored in a PNG, but zlib leaves a two-bit hint of it in its stream
// header. It is 0 for levels below 2, 1 for 2 to 5, 2 for 6 and 3 for 7 to 9, which gives the
// expected numbers below.
TEST_F(GDALTextureEncoders, PNGCompressionLevelShowsInTheZlibHeader) {
  VRD_REQUIRE_PYTHON();
  struct Case {
    const char* what;
    Fill options;
    int flevel;
  };
  const auto level = [](int value) {
    // The returned function captures value by copy because it is stored in the table and called
    // long after level has returned; a reference would dangle.
    return [value](vrd::AttributeMapBuilder& b) { b.setInt(L"textureCompression", value); };
  };
  const std::vector<Case> cases = {
      {"0 counts as 1", level(0), 0},
      {"unset is 6", nullptr, 2},
      {"3", level(3), 1},
      {"12 counts as 9", level(12), 3},
  };
  const Pixels pixels = {L"RGB8", 16, 16, ramp(16 * 16 * 3, 7), nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> png = encodeToBytes(PNG, pixels, c.options);
    // Walks the chunks after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum, hence the step of 12 + length. The data of the first IDAT begins
    // at pos + 8 with the zlib header; the top two bits of its second byte, at pos + 9, are the
    // hint.
    const std::string flevel = vrdtest::runPython("import sys, struct\n"
                                                  "data = bytes.fromhex(sys.stdin.read().strip())\n"
                                                  "pos = 8\n"
                                                  "while pos < len(data):\n"
                                                  "    length, kind = struct.unpack('>I4s', data[pos:pos + 8])\n"
                                                  "    if kind == b'IDAT':\n"
                                                  "        print(data[pos + 9] >> 6)\n"
                                                  "        break\n"
                                                  "    pos += 12 + length\n",
                                                  hex(png));
    EXPECT_EQ(std::to_string(c.flevel), trimmed(flevel));
  }
}

// Unlike the PNG case, where floats are stretched to 8 bits, the samples must come back bit for
// bit here, together with the metadata that places the raster on the earth and gives its values a
// meaning.
TEST_F(GDALTextureEncoders, TIFFKeepsFloatSamplesAndGeoreferencing) {
  VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
  // A negative, a very large, a very small and a no-data sample are among them, so any scaling or
  // narrowing on the way would change the bytes.
  const std::vector<float> samples = {1.5f, -2.25f, 3e10f, 0, 7, -9999, 0.125f, 42, 1e-3f, 5, 6, 8};
  const std::wstring wkt = L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                           L"PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
  const Pixels pixels = {L"FLOAT32", 4, 3, bytesOf(samples), [&](vrd::AttributeMapBuilder& b) {
                           // In GDAL's order: left edge, pixel width, row rotation, top edge,
                           // column rotation, pixel height. The height is negative because rows
                           // run southwards, so the lower right corner of the 4 x 3 raster lies at
                           // 8.5 + 4 * 0.25 = 9.5 and 47.5 - 3 * 0.25 = 46.75. All of these are
                           // exact in binary and print without rounding.
                           const double transform[] = {8.5, 0.25, 0, 47.5, 0, -0.25};
                           b.setFloatArray(L"geoTransform", transform, 6);
                           b.setString(L"projectionRef", wkt.c_str());
                           const double offset = 100, scale = 0.5, noData = -9999;
                           b.setFloatArray(L"offset", &offset, 1);
                           b.setFloatArray(L"scale", &scale, 1);
                           b.setFloatArray(L"noDataValue", &noData, 1);
                           b.setString(L"unit", L"metre");
                         }};
  ASSERT_EQ(vrd::STATUS_OK, encodeToFile(TIFF, pixels, "f.tif", nullptr));
  const std::string file = path("f.tif").string();
  // Prints one line for each group of properties, so the whole reading compares as a single text.
  // The projection is only searched for its name, because the library may write the definition in
  // a form of its own.
  const std::string reading =
      vrdtest::runPython("import sys\nfrom osgeo import gdal\n"
                         "ds = gdal.Open(sys.stdin.read().strip())\nb = ds.GetRasterBand(1)\n"
                         "print(gdal.GetDataTypeName(b.DataType), ds.RasterXSize, ds.RasterYSize, ds.RasterCount)\n"
                         "print(ds.GetGeoTransform())\n"
                         "print('WGS 84' in ds.GetProjection())\n"
                         "print(b.GetOffset(), b.GetScale(), b.GetNoDataValue(), b.GetUnitType())\n"
                         "print(b.ReadRaster().hex())\n",
                         file);
  EXPECT_EQ("Float32 4 3 1\n(8.5, 0.25, 0.0, 47.5, 0.0, -0.25)\nTrue\n100.0 0.5 -9999.0 metre\n" + hex(pixels.bytes) +
                "\n",
            reading);
  const std::string info = vrdtest::runProgram("tiffinfo", {file});
  EXPECT_NE(std::string::npos, info.find("IEEE floating point")) << info;

  // A texture without a no-data value gives a file without one, and a value
  // on the first band only stays that band's (the file keeps one for all).
  const auto noDataOf = [&](const std::string& name) {
    // Prints one entry for each band, with None where the band has no such value, so three bands
    // give three words on one line.
    return vrdtest::runPython("import sys\nfrom osgeo import gdal\nds = gdal.Open(sys.stdin.read().strip())\n"
                              "print(*[ds.GetRasterBand(b + 1).GetNoDataValue() for b in range(ds.RasterCount)])\n",
                              path(name).string());
  };
  const Pixels rgb = {L"RGB8", 2, 2, ramp(12), nullptr};
  ASSERT_EQ(vrd::STATUS_OK, encodeToFile(TIFF, rgb, "none.tif", nullptr));
  EXPECT_EQ("None None None\n", noDataOf("none.tif"));
  Pixels first = rgb;
  // The array has a single entry although the texture has three bands, so only the first band is
  // given a value.
  first.metadata = [](vrd::AttributeMapBuilder& b) {
    const double noData = 12;
    b.setFloatArray(L"noDataValue", &noData, 1);
  };
  ASSERT_EQ(vrd::STATUS_OK, encodeToFile(TIFF, first, "first.tif", nullptr));
  EXPECT_EQ("12.0 12.0 12.0\n", noDataOf("first.tif"));
}

// RAW output is the bare samples, so the expected blob can be computed here byte by byte from the
// source texture.
TEST_F(GDALTextureEncoders, RAWBlobsAreNearestNeighbourSamplesWithoutHeader) {
  // Nearest neighbour of a 20 x 10 texture at 10 x 5: the centre of each
  // target pixel falls on source column 2x + 1 and row 2y + 1.
  const auto sampled = [](const std::vector<uint8_t>& bytes, uint32_t width, size_t pixelBytes, bool flip) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < 5; ++y)
      for (uint32_t x = 0; x < 10; ++x) {
        // The flip comes before the sampling: target row 0 takes row 1 of the flipped picture,
        // which is source row 8, and target row 4 takes source row 0. Sampling first and flipping
        // afterwards would give rows 9, 7, 5, 3, 1 instead, so the order of the two steps matters
        // to this test.
        const uint32_t row = flip ? 9 - (2 * y + 1) : 2 * y + 1;
        // Byte offset of the chosen pixel. For the first target pixel of the unflipped RGB8 case
        // it is (1 * 20 + 1) * 3 = 63.
        const size_t at = (static_cast<size_t>(row) * width + 2 * x + 1) * pixelBytes;
        out.insert(out.end(), bytes.begin() + static_cast<long>(at),
                   bytes.begin() + static_cast<long>(at + pixelBytes));
      }
    return out;
  };
  std::vector<uint16_t> grey16(200);
  // The values spread over both bytes of a sample. The last two go past 65535 and wrap, for
  // example 198 * 331 + 7 = 65545 to 9, which does no harm as the same bytes serve as input and
  // reference.
  for (size_t i = 0; i < grey16.size(); ++i)
    grey16[i] = static_cast<uint16_t>(i * 331 + 7);
  struct Case {
    const char* what;
    Pixels pixels;
    size_t pixelBytes;
    bool flip;
    // Always 10 x 5 pixels times the pixel size, so 150, 100 or 200: a header or row padding of
    // any size would show here.
    size_t length;
    const wchar_t* debugLine;
  };
  const std::vector<Case> cases = {
      {"RGB8", {L"RGB8", 20, 10, ramp(600), nullptr}, 3, false, 150, L"width 10, height 5, rasterCount 3"},
      {"RGB8 flipped", {L"RGB8", 20, 10, ramp(600), nullptr}, 3, true, 150, L"width 10, height 5, rasterCount 3"},
      {"GREY16", {L"GREY16", 20, 10, bytesOf(grey16), nullptr}, 2, false, 100, L"width 10, height 5, rasterCount 1"},
      {"RGBA8", {L"RGBA8", 20, 10, ramp(800, 13), nullptr}, 4, false, 200, L"width 10, height 5, rasterCount 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases expect the same debug line, so a line left from the first would satisfy
    // the second if the log were not emptied.
    mLog.clear();
    const std::vector<uint8_t> blob = encodeToBytes(RAW, c.pixels, [&](vrd::AttributeMapBuilder& b) {
      b.setFloat(L"textureScalingFactor", 0.5);
      b.setBool(L"textureFlipH", c.flip);
    });
    EXPECT_EQ(c.length, blob.size());
    EXPECT_EQ(hex(sampled(c.pixels.bytes, 20, c.pixelBytes, c.flip)), hex(blob));
    const std::vector<std::wstring> texts = mLog.texts();
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), c.debugLine));
  }
}

TEST_F(GDALTextureEncoders, LoggedNumbersDoNotFollowTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // Stays in force to the end of the test, so the encoding below runs under German number
  // formatting.
  const vrdtest::ScopedGlobalLocale scoped(*german);
  const Pixels pixels = {L"GREY8", 4, 2, ramp(8), nullptr};
  const std::vector<uint8_t> blob = encodeToBytes(RAW, pixels, [](vrd::AttributeMapBuilder& b) {
    // The width needs four digits, because grouping starts there: a stream that followed the
    // locale would write 1.234. One byte for each of the 1234 x 2 pixels gives the 2468 bytes
    // expected below.
    const int32_t fixed[] = {1234, 2};
    b.setIntArray(L"textureFixedDimensions", fixed, 2);
  });
  EXPECT_EQ(2468u, blob.size());
  const std::vector<std::wstring> texts = mLog.texts();
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), L"width 1234, height 2, rasterCount 1"));
}

// Fixture files made by PIL: a PNG, the same PNG named ".PNG" and a TIFF,
// each with one compression that the encoders would not choose themselves.
void writeSources(const fs::path& folder) {
  // All three PNG files hold the same picture, so one reading serves as reference for them all.
  // The green channel is y * 60 and thus differs from row to row, which makes a turned picture
  // visible.
  vrdtest::runPython("import sys, os\nfrom PIL import Image\nd = sys.stdin.read().strip()\n"
                     "im = Image.new('RGB', (5, 4))\n"
                     "im.putdata([(x * 50, y * 60, (x * y * 13) % 256) for y in range(4) for x in range(5)])\n"
                     "im.save(os.path.join(d, 'a.png'), compress_level=1)\n"
                     "im.save(os.path.join(d, 'b.PNG'), compress_level=1)\n"
                     "im.save(os.path.join(d, 'gone.png'), compress_level=1)\n"
                     "im.save(os.path.join(d, 'c.tiff'), compression='tiff_lzw')\n",
                     folder.string());
}

// When nothing about the picture has to change, the encoder hands on the source file itself;
// otherwise it encodes the pixels anew. The unusual compression of the sources tells the two
// apart, as a re-encoded file has the same pixels but other bytes.
TEST_F(GDALTextureEncoders, UnchangedSourcesAreWrittenAsTheirOwnBytes) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const fs::path sources = path("sources");
  fs::create_directories(sources);
  writeSources(sources);
  const std::string rows = pilReading(sources / "a.png");
  // Turns the hex part of PIL's reading back into bytes and reverses its rows of 5 x 3 = 15 bytes,
  // giving the reading of the upside-down picture.
  const std::string flippedRows = [&] {
    const std::string bytes = rows.substr(rows.rfind(' ') + 1);
    std::vector<uint8_t> raw;
    for (size_t i = 0; i < bytes.size(); i += 2)
      raw.push_back(static_cast<uint8_t>(std::stoi(bytes.substr(i, 2), nullptr, 16)));
    return "RGB 5x4 " + hex(reverseRows(raw, 15));
  }();
  struct Case {
    const char* source;
    const wchar_t* encoder;
    Fill options;
    // Whether the output must equal the source file byte for byte.
    bool passed;
    std::string pixels; ///< PIL's reading of a re-encoded output
  };
  // A texture loaded from a file holds its rows in the opposite order to the file. So true, not
  // false, is the setting that leaves the picture as it was and allows the source bytes to be
  // passed on, while false yields the reversed rows.
  const auto flip = [](bool value) {
    return [value](vrd::AttributeMapBuilder& b) { b.setBool(L"textureFlipH", value); };
  };
  // Passing on needs a source in the encoder's own format. The upper-case ending of b.PNG already
  // leads to a fresh encoding, as does a PNG source given to the TIFF or RAW encoder. An empty
  // pixels text means that PIL does not read the output.
  const std::vector<Case> cases = {
      {"a.png", PNG, flip(true), true, ""},
      {"a.png", PNG, flip(false), false, flippedRows},
      {"a.png", PNG,
       [](vrd::AttributeMapBuilder& b) {
         // With Base64 asked for as well, an unchanged source still comes out as its own binary
         // bytes and not as text.
         b.setBool(L"textureFlipH", true);
         b.setBool(L"textureBase64", true);
       },
       true, ""},
      {"a.png", PNG,
       [](vrd::AttributeMapBuilder& b) {
         b.setBool(L"textureFlipH", true);
         // The picture's own size, so the fixed dimensions ask for no real change and the source
         // is still passed on.
         const int32_t fixed[] = {5, 4};
         b.setIntArray(L"textureFixedDimensions", fixed, 2);
       },
       true, ""},
      {"b.PNG", PNG, flip(true), false, rows},
      {"c.tiff", TIFF, flip(true), true, ""},
      {"a.png", TIFF, flip(true), false, ""},
      {"a.png", RAW, flip(true), false, ""},
      {"gone.png", PNG, flip(true), false, rows},
  };
  for (const Case& c : cases) {
    // Several cases share source and encoder, so the index is needed to tell which one failed.
    SCOPED_TRACE(testing::Message() << c.source << " by " << util::toUTF8FromUTF16(c.encoder) << " case "
                                    << (&c - cases.data()));
    const fs::path source = sources / c.source;
    const auto uri = vrdx::URIUtils::createFileURI(source.wstring());
    const std::shared_ptr<vrdx::Texture> texture =
        vrdx::DataBackend::resolveTexture(nullptr, uri->wstring(), nullptr, nullptr);
    ASSERT_NE(nullptr, texture);
    // Read before the removal below, and the texture is resolved before it too: both need the file
    // to be there.
    const std::vector<unsigned char> original = vrdtest::readBytes(source);
    if (std::string(c.source) == "gone.png")
      fs::remove(source); // the source cannot be read any more: the texture is encoded
    // A name without an extension; the output is read back under just this name, so the encoder
    // must not append one.
    const std::string out = "out" + std::to_string(&c - cases.data());
    encodeTextureObject(c.encoder, texture, [&](vrd::AttributeMapBuilder& b) {
      b.setString(L"textureName", util::toUTF16FromOSNarrow(out).c_str());
      // Called without a null check, so each case has to supply a function here, unlike with the
      // helpers that accept null options.
      c.options(b);
    });
    const std::vector<unsigned char> written = vrdtest::readBytes(path(out));
    // An empty result would also differ from the source and so satisfy the cases that expect a
    // re-encoding; this stops it first.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(c.passed, written == original);
    if (!c.pixels.empty()) {
      EXPECT_EQ(c.pixels, pilReading(path(out)));
    }
  }
}

// Encodes the same texture twice, first as plain bytes and then as text, and compares the decoded
// text with the first result. Both runs must therefore give identical bytes.
TEST_F(GDALTextureEncoders, Base64WritesOneDataURIOfTheSameBytes) {
  VRD_REQUIRE_PYTHON();
  for (const wchar_t* encoder : {PNG, TIFF, RAW}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(encoder));
    const Pixels pixels = {L"RGBA8", 7, 3, ramp(84), nullptr};
    const std::vector<uint8_t> bytes = encodeToBytes(encoder, pixels, nullptr);
    KeepingOutputCallbacks out;
    ASSERT_EQ(
        vrd::STATUS_OK,
        vrd::encodeTexture(
            metadataOf(pixels).get(), pixels.bytes.data(), encoder,
            validatedOptions(encoder, [](vrd::AttributeMapBuilder& b) { b.setBool(L"textureBase64", true); }).get(),
            &out));
    // The text takes the place of the blob and does not come in addition to it.
    EXPECT_TRUE(out.blobs.empty());
    ASSERT_EQ(1u, out.texts.size());
    const std::string text = util::toUTF8FromUTF16(out.texts[0]);
    const std::string mime = encoder == PNG ? "image/png" : encoder == TIFF ? "image/tiff" : "image/RAW";
    const std::string prefix = "data:" + mime + ";base64,";
    // Stops here if the prefix is absent, because the substr below would throw on a text shorter
    // than the prefix.
    ASSERT_EQ(0u, text.find(prefix)) << text.substr(0, 40);
    // With validate=True the decoder rejects any character outside the alphabet instead of
    // skipping it, so line breaks inside the encoded text would fail the test.
    const std::string decoded = vrdtest::runPython(
        "import sys, base64\nprint(base64.b64decode(sys.stdin.read().strip(), validate=True).hex())\n",
        text.substr(prefix.size()));
    EXPECT_EQ(hex(bytes), trimmed(decoded));
  }
}

TEST_F(GDALTextureEncoders, ExistingFilesAreKeptWhenAskedToSkip) {
  // Three bytes that are no image, so a file that was touched in any way is recognised at once.
  vrdtest::writeFile(path("t.png"), {'o', 'l', 'd'});
  const Pixels pixels = {L"GREY8", 2, 2, ramp(4), nullptr};
  mLog.clear();
  // Skipping is not an error: the status is OK, and only the log line and the untouched file show
  // that nothing was written.
  EXPECT_EQ(vrd::STATUS_OK, encodeToFile(PNG, pixels, "t.png",
                                         [](vrd::AttributeMapBuilder& b) { b.setString(L"existingFiles", L"SKIP"); }));
  EXPECT_EQ("old", vrdtest::readFile(path("t.png")));
  const std::vector<std::wstring> texts = mLog.texts();
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                   L"Texture t.png already exists and open mode is set to IF_NOT_EXISTING, refusing "
                                   L"to overwrite."));
  // The default overwrites.
  EXPECT_EQ(vrd::STATUS_OK, encodeToFile(PNG, pixels, "t.png", nullptr));
  // The start of the PNG signature. The escape ends after 89 because P is not a hexadecimal digit.
  EXPECT_EQ("\x89PNG", vrdtest::readFile(path("t.png")).substr(0, 4));
}

// Entries a host may hand over by mistake: nothing, content of another kind,
// a texture without pixels. Each encoder answers "Illegal value." before it
// opens anything.
TEST_F(GDALTextureEncoders, EntriesWithoutPixelsAreRefused) {
  vrdx::TextureBuilder builder;
  const std::vector<std::pair<const char*, std::shared_ptr<vrdx::Content>>> entries = {
      {"no entry", nullptr},
      {"other content", std::make_shared<vrdtest::OtherContent>()},
      {"no pixels", builder.createTexture(vrdx::URI::create(L"memory://1/0.raw"), 0, 0, vrdx::Texture::RGBA8, nullptr)},
  };
  for (const wchar_t* id : {PNG, TIFF, RAW}) {
    const Map options = validatedOptions(id, nullptr);
    for (const auto& [what, entry] : entries) {
      SCOPED_TRACE(util::toUTF8FromUTF16(id) + ", " + what);
      KeepingOutputCallbacks out;
      // A fresh encoder for each entry, so no refusal can stem from the state an earlier one left
      // behind. The callbacks are declared first and outlive it.
      const auto encoder = vrdx::ExtensionManager::instance().createEncoder(id, options.get(), &out);
      ASSERT_NE(nullptr, encoder);
      // The encoder object reports the refusal by throwing, where vrd::encodeTexture returns a
      // status. The next check adds that no output callback was called at all.
      EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, vrdtest::thrownStatus([&] { encoder->encode({entry}); }));
      EXPECT_TRUE(out.calls.empty());
    }
  }
}

// The decoders the host sees equal the table written out from the metadata
// of the drivers the plug-in registered: every id listed at start-up with
// its description, and the name and extensions of its description.
TEST_F(GDALTextureEncoders, HostListsOneDecoderPerQualifyingDriver) {
  const std::map<std::wstring, vrdtest::GDALDecoderRow> expected = vrdtest::expectedGDALDecoderTable();
  // Guards the comparison itself: without the drivers the expected table would lack this row, and
  // the test would then compare against a table that says nothing.
  ASSERT_EQ(1u, expected.count(L"com.ostrell.vrd.codecs.PNGDecoder")); // the plug-in's drivers are visible here
  std::vector<wchar_t> buffer(1 << 16);
  // Goes in as the capacity of the buffer in characters.
  size_t size = buffer.size();
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  vrd::listDecoderIds(buffer.data(), &size, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  std::map<std::wstring, vrdtest::GDALDecoderRow> listed;
  const std::wstring ids(buffer.data());
  // Taken without clearing the log first, because the lines looked up below were written during
  // start-up.
  const std::vector<std::wstring> texts = mLog.texts();
  // Each id ends with a semicolon, so the loop stops when no further one is found. The step sits
  // in the loop header and thus also runs after each continue below.
  for (size_t start = 0, end; (end = ids.find(L';', start)) != std::wstring::npos; start = end + 1) {
    const std::wstring id = ids.substr(start, end - start);
    if (id == L"com.ostrell.vrd.codecs.JPGDecoder")
      continue; // the JPEG area's decoder, named in the same form
    const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> info(vrd::createDecoderInfo(id.c_str()));
    ASSERT_NE(nullptr, info.get()) << util::toUTF8FromUTF16(id);
    const std::wstring name = info->getName();
    // rfind with position 0 tests only for a prefix. 14 is the length of " Image Decoder"; the
    // size test must come first, since the subtraction would wrap for a shorter name and compare
    // would throw.
    if (id.rfind(L"com.ostrell.vrd.codecs.", 0) != 0 || name.size() < 14 ||
        name.compare(name.size() - 14, 14, L" Image Decoder") != 0)
      continue; // the core's or another codec area's decoder
    listed[id] = {name, info->getDescription(), info->getExtensions()};
    std::wstring line = L"    " + id;
    // Pads to 49 columns and never cuts a longer line. For the PNG decoder four spaces and 33
    // characters make 37, so 12 spaces follow before the version.
    line.resize(std::max<size_t>(line.size(), 49), L' ');
    line += L" (1.0) " + std::wstring(info->getDescription());
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), line)) << util::toUTF8FromUTF16(line);
  }
  // Maps iterate in key order, so equal sets of ids give equal texts, and a mismatch prints both
  // lists whole.
  const auto idsOf = [](const std::map<std::wstring, vrdtest::GDALDecoderRow>& rows) {
    std::string text;
    for (const auto& row : rows)
      text += util::toUTF8FromUTF16(row.first) + " ";
    return text;
  };
  EXPECT_EQ(idsOf(expected), idsOf(listed));
  for (const auto& [id, row] : expected) {
    // An id that is absent was already reported by the comparison above; skipping it keeps at()
    // from throwing and lets the other rows be checked.
    if (listed.count(id) == 0)
      continue;
    const vrdtest::GDALDecoderRow& got = listed.at(id);
    EXPECT_EQ(util::toUTF8FromUTF16(row.name), util::toUTF8FromUTF16(got.name));
    EXPECT_EQ(util::toUTF8FromUTF16(row.description), util::toUTF8FromUTF16(got.description));
    EXPECT_EQ(util::toUTF8FromUTF16(row.extensions), util::toUTF8FromUTF16(got.extensions))
        << util::toUTF8FromUTF16(id);
  }
}

// Model encoders write textures through the codec layer, which names the
// file and asks for the rows in file order.
TEST_F(GDALTextureEncoders, TextureFilesOfModelEncodersComeOutInFileRowOrder) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  const std::vector<uint8_t> rgb = ramp(6 * 4 * 3, 19);
  // The texture works on a separate copy, so rgb remains the untouched reference for the
  // comparisons at the end.
  auto* buffer = new uint8_t[rgb.size()];
  std::memcpy(buffer, rgb.data(), rgb.size());
  vrdx::TextureBuilder builder;
  const std::shared_ptr<vrdx::Texture> texture = builder.createTexture(
      vrdx::URIUtils::createMemoryURI(buffer, rgb.size(), L".raw"), 6, 4, vrdx::Texture::RGB8, buffer);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<vrd::FileOutputCallbacks> out(vrd::FileOutputCallbacks::create(
      mFolder->path().wstring().c_str(), vrd::SimpleOutputCallbacks::SE_UTF8, nullptr, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  struct Case {
    const wchar_t* encoder;
    const wchar_t* name;
  };
  for (const Case& c : {Case{PNG, L"maps/x.png"}, Case{TIFF, L"maps/x.tif"}, Case{RAW, L"maps/x.mem"}}) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.name));
    // The name comes back unchanged, including its folder part. The test does not create the maps
    // folder itself, so writing the file has to bring it into being.
    EXPECT_EQ(c.name, common::writeTextureFile(texture, c.encoder, out.get(), c.name, 0));
  }
  // A row is 6 x 3 = 18 bytes. The texture's rows come out reversed in the file, which is the flip
  // that callers of vrd::encodeTexture have to request through textureFlipH.
  EXPECT_EQ("RGB 6x4 " + hex(reverseRows(rgb, 18)), pilReading(path("maps/x.png")));
  EXPECT_EQ("RGB 6x4 " + hex(reverseRows(rgb, 18)), pilReading(path("maps/x.tif")));
  // The RAW file has no header to skip, so its whole content is compared with the reversed rows.
  const std::vector<unsigned char> raw = vrdtest::readBytes(path("maps/x.mem"));
  EXPECT_EQ(hex(reverseRows(rgb, 18)), hex(std::vector<uint8_t>(raw.begin(), raw.end())));
}

} // namespace
