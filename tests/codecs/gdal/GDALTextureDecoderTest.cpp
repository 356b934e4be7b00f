/*
 * Decodes small generated images through GDAL::GDALTextureDecoder and compares the textures with
 * what GDAL's own tools report for the same files: gdal_translate's raw dump for pixels,
 * gdalinfo's JSON for metadata. The images are generated once per suite into one temporary folder,
 * and decodeBytes hands a file's bytes to a new decoder together with a key, whose extension,
 * query and fragment steer the decoding. The remaining fixture tests cover error texts and
 * logging, the pixel limit, documents that refer to other files, damaged input, and files left
 * behind in GDAL's process-wide /vsimem/. The palette tests need no images and call
 * GDAL::applyPalette and GDAL::hsvToRgb8 directly.
 */
#include "codecs/gdal/GDALTextureDecoder.h"
#include "codecs/gdal/GDALDrivers.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

namespace {

const std::string GDAL_TRANSLATE = "/usr/bin/gdal_translate";

// The folder is shared by all tests of the suite, and some add their own files to it (dumps ending
// in ".raw", huge.png, doc.vrt). A new file name must therefore not collide with a generated image
// that another test reads.
class GDALDecoding : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    GDAL::registerDriversIfNone();
    GDAL::refreshAllowedDrivers();
    // Owned by the suite until TearDownTestSuite deletes it. path() dereferences this pointer, so
    // it can be used only between the two.
    sFolder = new vrdtest::TempFolder("vrd-gdal-");
    vrdtest::runProgram(VRD_PYTHON3, {VRD_TEST_SOURCE_DIR "/codecs/gdal/make_fixtures.py", sFolder->path().string()});
  }
  static void TearDownTestSuite() {
    delete sFolder;
    sFolder = nullptr;
  }
  void SetUp() override {
    VRD_REQUIRE_PROGRAM(GDAL_TRANSLATE, "gdal-bin");
    VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
    VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  }
  static std::string path(const std::string& name) { return (sFolder->path() / name).string(); }

  // The raw pixel-interleaved dump gdal_translate writes with \p options.
  static std::vector<uint8_t> dump(const std::string& name, std::vector<std::string> options) {
    const std::string out = path(name + ".raw");
    // ENVI output keeps its header in a separate file, so the ".raw" file holds samples alone. BIP
    // interleaving stores them pixel by pixel (RGBRGB...), the layout of a texture buffer; a band
    // after band layout could not be compared byte for byte. The caller's options follow these,
    // then source and destination, in that order.
    options.insert(options.begin(), {"-q", "-of", "ENVI", "-co", "INTERLEAVE=BIP"});
    options.push_back(path(name));
    options.push_back(out);
    vrdtest::runProgram(GDAL_TRANSLATE, options);
    return vrdtest::readBytes(out);
  }

  static vrdtest::TempFolder* sFolder;
};
vrdtest::TempFolder* GDALDecoding::sFolder = nullptr;

struct Decoded {
  std::shared_ptr<vrdx::Texture> texture;
  std::wstring warnings;
};

// Exceptions of the decoder pass through to the caller, which the failure tests rely on. A decoder
// that returns without a result fails the size check and then throws std::out_of_range from at(0),
// which is no std::runtime_error and so cannot be mistaken for a refusal. The texture is null if
// the content is of another type.
Decoded decodeBytes(const std::string& bytes, const std::wstring& key) {
  GDAL::GDALTextureDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(bytes);
  Decoded decoded;
  decoder.decode(results, stream, nullptr, key, nullptr, decoded.warnings);
  EXPECT_EQ(results.size(), 1u);
  decoded.texture = std::dynamic_pointer_cast<vrdx::Texture>(results.at(0));
  return decoded;
}

// Copies the buffer, so the result stays valid after the texture is gone.
std::vector<uint8_t> pixelsOf(const vrdx::Texture& texture) {
  const auto* p = static_cast<const uint8_t*>(texture.getBuffer());
  return std::vector<uint8_t>(p, p + texture.getBufferSize());
}

// Turns a top-down dump into the bottom-up order the decoder delivers by default. With 45 bytes
// and rowBytes 15, rows 2, 1 and 0 are appended in turn; bytes within a row keep their order.
// rowBytes must not be 0, and an incomplete last row would be dropped.
std::vector<uint8_t> reverseRows(const std::vector<uint8_t>& pixels, size_t rowBytes) {
  std::vector<uint8_t> out;
  // The test happens before the decrement, so the unsigned counter runs from the last row down to
  // 0 and the body never sees a wrapped value.
  for (size_t row = pixels.size() / rowBytes; row-- > 0;)
    out.insert(out.end(), pixels.begin() + row * rowBytes, pixels.begin() + (row + 1) * rowBytes);
  return out;
}

// Reinterprets raw bytes in the host's byte order. Copying avoids reading a T through a pointer
// that may not be aligned for it.
template <typename T> std::vector<T> samplesOf(const std::vector<uint8_t>& bytes) {
  std::vector<T> values(bytes.size() / sizeof(T));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

// Models the decoder's mapping of [lo, hi] to 0..255, truncating instead of rounding: 32768 in
// 0..65535 gives 127.5 and so 127. A value outside the range is not clamped but wraps modulo 256;
// the step through int32_t makes that defined for negative values, which a direct conversion from
// double to uint8_t would not be. Equal limits yield 0 and avoid the division by zero.
std::vector<uint8_t> scaled(const std::vector<double>& values, double lo, double hi) {
  std::vector<uint8_t> out;
  for (double v : values)
    out.push_back(hi == lo ? 0 : static_cast<uint8_t>(static_cast<int32_t>(std::trunc((v - lo) * 255 / (hi - lo)))));
  return out;
}

TEST_F(GDALDecoding, PixelsEqualTheLibrarysOwnDump) {
  struct Case {
    std::string file;
    vrdx::Texture::PixelFormat format;
    std::vector<std::string> dumpOptions;
  };
  // The options bring the dump to the layout expected of the texture: palettes are expanded, int16
  // and float64 become Float32, and only the first four bands of byte5.tif are kept. For
  // greyalpha.png band 1 is written three times and band 2 last, since grey with alpha is expected
  // as RGBA8.
  const std::vector<Case> cases = {
      {"grey.png", vrdx::Texture::GREY8, {}},
      {"rgb.png", vrdx::Texture::RGB8, {}},
      {"rgba.png", vrdx::Texture::RGBA8, {}},
      {"palette.png", vrdx::Texture::RGB8, {"-expand", "rgb"}},
      {"palette-alpha.png", vrdx::Texture::RGBA8, {"-expand", "rgba"}},
      {"grey16.png", vrdx::Texture::GREY16, {}},
      {"int16.tif", vrdx::Texture::FLOAT32, {"-ot", "Float32"}},
      {"float64.tif", vrdx::Texture::FLOAT32, {"-ot", "Float32"}},
      {"byte5.tif", vrdx::Texture::RGBA8, {"-b", "1", "-b", "2", "-b", "3", "-b", "4"}},
      {"greyalpha.png", vrdx::Texture::RGBA8, {"-b", "1", "-b", "1", "-b", "1", "-b", "2"}},
      {"rgb.bmp", vrdx::Texture::RGB8, {}},
      {"rgba.tga", vrdx::Texture::RGBA8, {}},
      {"palette.gif", vrdx::Texture::RGB8, {"-expand", "rgb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> expected = dump(c.file, c.dumpOptions);
    const std::string bytes = vrdtest::readFile(path(c.file));
    const std::string filePath = path(c.file);
    const std::wstring fileUri = L"file:" + std::wstring(filePath.begin(), filePath.end());
    // Both kinds of key must give the same pixels.
    for (const std::wstring& key : {L"memory://1/2/" + std::wstring(c.file.begin(), c.file.end()), fileUri}) {
      for (bool keepOrder : {false, true}) {
        // The query flipH=false keeps the file's top-down row order; without it the rows arrive
        // reversed, the columns unchanged.
        const Decoded d = decodeBytes(bytes, keepOrder ? key + L"?flipH=false" : key);
        ASSERT_TRUE(d.texture);
        EXPECT_EQ(d.texture->getFormat(), c.format);
        EXPECT_EQ(d.texture->getWidth(), 5u);
        EXPECT_EQ(d.texture->getHeight(), 3u);
        const size_t rowBytes = 5u * vrdx::Texture::getBytesPerPixel(c.format);
        EXPECT_EQ(pixelsOf(*d.texture), keepOrder ? expected : reverseRows(expected, rowBytes)) << keepOrder;
      }
    }
  }
}

TEST_F(GDALDecoding, ScaledMultiBandSamples) {
  // 16-bit RGB scales from the type's range.
  {
    const std::vector<uint16_t> raw = samplesOf<uint16_t>(dump("uint16x3.tif", {}));
    // The limits are those of uint16_t, not the smallest and largest sample in the image.
    const std::vector<uint8_t> expected = scaled(std::vector<double>(raw.begin(), raw.end()), 0, 65535);
    const Decoded d = decodeBytes(vrdtest::readFile(path("uint16x3.tif")), L"memory://1/2/x.tif?flipH=false");
    EXPECT_EQ(d.texture->getFormat(), vrdx::Texture::RGB8);
    EXPECT_EQ(pixelsOf(*d.texture), expected);
  }
  // Float RGB scales between its extremes that are not the no-data value.
  {
    const std::vector<float> raw = samplesOf<float>(dump("float32x3.tif", {}));
    // Both start values lie beyond the range of float, so the first sample that counts replaces
    // them. One pair of limits serves all three bands together.
    double lo = 1e300, hi = -1e300;
    for (float v : raw)
      if (v != -5000.0f) {
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
      }
    const Decoded d = decodeBytes(vrdtest::readFile(path("float32x3.tif")), L"memory://1/2/x.tif");
    // A row is 5 pixels of 3 bytes, hence 15. Samples equal to the no-data value are left out of
    // the limits but still go through the scaling. The key has no flipH query, so the rows are
    // reversed.
    EXPECT_EQ(pixelsOf(*d.texture), reverseRows(scaled(std::vector<double>(raw.begin(), raw.end()), lo, hi), 15));
  }
  // With a single sample value the range is empty, and all 5 × 3 × 3 = 45 bytes must be 0.
  const Decoded constant = decodeBytes(vrdtest::readFile(path("constant.tif")), L"memory://1/2/c.tif");
  EXPECT_EQ(pixelsOf(*constant.texture), std::vector<uint8_t>(45, 0));
}

// Offset, scale, no-data, geotransform and projection as gdalinfo -json
// reports them, one line per item.
std::string gdalinfoSummary(const std::string& file, const std::wstring& projection) {
  // Prints five lines: three for bands, with defaults filled in where the image has fewer, then
  // the geotransform and a verdict on the projection. The projection is compared by meaning with
  // IsSame, because equal systems can have different WKT texts; having none on both sides also
  // counts as the same.
  const char* script = R"(
import json, subprocess, sys
info = json.loads(subprocess.run(["gdalinfo", "-json", sys.argv[1]], capture_output=True, check=True).stdout)
bands = info["bands"]
for b in range(3):
    band = bands[b] if b < len(bands) else {}
    print(repr(float(band.get("offset", 0.0))) if b < len(bands) else "0.0",
          repr(float(band.get("scale", 1.0))) if b < len(bands) else "1.0",
          repr(float(band["noDataValue"])) if "noDataValue" in band else "default", band.get("unit", ""))
print(" ".join(repr(float(v)) for v in info.get("geoTransform", [0, 1, 0, 0, 0, 1])))
from osgeo import osr
srs = osr.SpatialReference()
wkt = info.get("coordinateSystem", {}).get("wkt", "")
ours = osr.SpatialReference()
same = wkt and srs.ImportFromWkt(wkt) == 0 and ours.ImportFromWkt(sys.argv[2]) == 0 and srs.IsSame(ours)
print("same projection" if same or (not wkt and not sys.argv[2]) else "other projection: " + wkt)
)";
  return vrdtest::runProgram(VRD_PYTHON3, {"-c", script, file, std::string(projection.begin(), projection.end())});
}

// \p hasNoData says which bands state a no-data value (the others carry the
// library's default answer).
std::string summaryOf(const vrdx::Texture& t, const std::vector<bool>& hasNoData) {
  std::ostringstream out;
  // Imitates Python's repr of a float, which the script prints: a whole number gets ".0", so 2
  // becomes "2.0". The 17 digits agree with repr only for values such as 0.5; 0.1 would come out
  // as 0.10000000000000001, so the metadata in the images has to avoid such numbers.
  const auto num = [](double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    std::string text = s.str();
    if (text.find_first_of(".e") == std::string::npos)
      text += ".0";
    return text;
  };
  const std::vector<double>& offset = t.getFloatArray(vrdx::Texture::METADATA_KEY_OFFSET);
  const std::vector<double>& scale = t.getFloatArray(vrdx::Texture::METADATA_KEY_SCALE);
  const std::vector<double>& noData = t.getFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE);
  std::wstring unit = t.getString(vrdx::Texture::METADATA_KEY_UNIT);
  std::vector<std::string> units(1);
  // The texture joins the units into one string with a semicolon after each. "m;" splits into "m"
  // and an empty string, and ";;;" into four empty strings, of which the loop below uses at most
  // three.
  for (wchar_t c : unit)
    if (c == L';')
      units.emplace_back();
    else
      units.back() += static_cast<char>(c);
  for (size_t b = 0; b < 3; ++b) {
    out << num(offset[b]) << " " << num(scale[b]) << " " << (hasNoData[b] ? num(noData[b]) : "default") << " "
        << (b < units.size() ? units[b] : "") << "\n";
  }
  const std::vector<double>& gt = t.getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM);
  for (size_t i = 0; i < gt.size(); ++i)
    out << (i ? " " : "") << num(gt[i]);
  // Written unconditionally: the actual comparison happens in gdalinfoSummary's script, whose last
  // line differs from this one when the projections do.
  out << "\nsame projection\n";
  return out.str();
}

TEST_F(GDALDecoding, MetadataEqualsGdalinfo) {
  for (const std::string file : {"int16.tif", "float32x3.tif", "byte5.tif", "rgb.png"}) {
    SCOPED_TRACE(file);
    const Decoded d =
        decodeBytes(vrdtest::readFile(path(file)), L"memory://1/2/" + std::wstring(file.begin(), file.end()));
    GDALDatasetH ds = GDALOpen(path(file).c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    std::vector<bool> hasNoData(3, false);
    // The texture's metadata is compared for three bands at most, although byte5.tif has more.
    // GDAL counts bands from 1, the vector from 0.
    for (int b = 0; b < std::min(3, GDALGetRasterCount(ds)); ++b) {
      int has = 0;
      // The call returns a number even for a band without a no-data value; only the flag tells the
      // two apart.
      GDALGetRasterNoDataValue(GDALGetRasterBand(ds, b + 1), &has);
      hasNoData[static_cast<size_t>(b)] = has != 0;
    }
    GDALClose(ds);
    EXPECT_EQ(summaryOf(*d.texture, hasNoData),
              gdalinfoSummary(path(file), d.texture->getString(vrdx::Texture::METADATA_KEY_PROJECTIONREF)));
  }
  // Bands the image lacks keep the defaults; three bands without units give ";;;".
  const Decoded grey = decodeBytes(vrdtest::readFile(path("int16.tif")), L"memory://1/2/g.tif");
  EXPECT_EQ(grey.texture->getFloatArray(vrdx::Texture::METADATA_KEY_OFFSET)[1], 0.0);
  EXPECT_EQ(grey.texture->getFloatArray(vrdx::Texture::METADATA_KEY_SCALE)[2], 1.0);
  EXPECT_EQ(grey.texture->getFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE)[1],
            vrdx::Texture::METADATA_NODATAVALUE_NONE);
  // Bands the image lacks add no semicolon here, unlike the numeric arrays, which are filled up
  // with defaults.
  EXPECT_EQ(grey.texture->getString(vrdx::Texture::METADATA_KEY_UNIT), L"m;");
  const Decoded rgb = decodeBytes(vrdtest::readFile(path("rgb.png")), L"memory://1/2/c.png");
  EXPECT_EQ(rgb.texture->getString(vrdx::Texture::METADATA_KEY_UNIT), L";;;");
}

TEST_F(GDALDecoding, Failures) {
  vrdtest::RecordingLogHandler handler;
  // Declared after the handler it refers to, so it is destroyed first.
  vrdtest::ScopedLogHandler scoped(handler);
  try {
    decodeBytes("", L"memory://1/2/e.png");
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    // Empty input is told apart from undecodable input by its exception type and status, not
    // merely by its text.
    EXPECT_EQ(e.getStatus(), vrd::STATUS_EMPTY_FILE);
  }
  EXPECT_EQ(handler.texts().back(), L"Empty stream, failed to decode texture.");

  handler.clear();
  try {
    decodeBytes("\x89PNG garbage garbage garbage", L"memory://1/2/g.png");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    // rfind with position 0 tests for a prefix. What follows it is the detail of the failure and
    // is left open, but the line logged last must equal the whole exception text.
    EXPECT_EQ(what.rfind("Texture decoder failed to decode memory://1/2/g.png: ", 0), 0u) << what;
    EXPECT_EQ(handler.texts().back(), std::wstring(what.begin(), what.end()));
  }

  // A left-over error is logged and reset; decoding goes on.
  handler.clear();
  // GDAL keeps the last error per thread, so this one is still pending when the decoder starts. It
  // has to appear as the first logged line and must not make the valid image fail.
  CPLError(CE_Failure, CPLE_AppDefined, "stale");
  const Decoded d = decodeBytes(vrdtest::readFile(path("grey.png")), L"memory://1/2/grey.png");
  EXPECT_TRUE(d.texture);
  EXPECT_EQ(handler.texts().front(), L"texture decoder: unexpected error detected: 'stale'");

  // The fragment's MIME type names the format whatever the extension says.
  const Decoded mime = decodeBytes(vrdtest::readFile(path("rgb.png")), L"memory://1/2/x.bin#mimetype=image/png");
  EXPECT_EQ(mime.texture->getFormat(), vrdx::Texture::RGB8);
}

TEST_F(GDALDecoding, OutsizedImagesAreRefusedBeforeAllocating) {
  // Both files are tiny although they declare 100000 × 100000 pixels: the PNG has correct
  // checksums but only 64 bytes of image data, and the TIFF is sparse, with no tiles written.
  const char* script = R"(
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b"")
open(folder + "/huge.png", "wb").write(png)
from osgeo import gdal
gdal.UseExceptions()
gdal.GetDriverByName("GTiff").Create(folder + "/huge.tif", 100000, 100000, 1, gdal.GDT_Byte, ["SPARSE_OK=YES", "TILED=YES"])
)";
  vrdtest::runProgram(VRD_PYTHON3, {"-c", script, sFolder->path().string()});
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler);
  for (const std::string file : {"huge.png", "huge.tif"}) {
    const std::wstring key = L"memory://1/2/" + std::wstring(file.begin(), file.end());
    try {
      decodeBytes(vrdtest::readFile(path(file)), key);
      ADD_FAILURE() << file;
    } catch (const std::runtime_error& e) {
      // 10,000,000,000 pixels stand against a limit of 268,435,456, which is 16384 × 16384.
      // Comparing the full message shows that the size check refused the image, not a later error
      // over the missing pixel data.
      EXPECT_EQ(std::string(e.what()), "Texture decoder failed to decode memory://1/2/" + file +
                                           ": image of 100000 x 100000 pixels exceeds the limit of 268435456 pixels");
    }
  }
}

TEST_F(GDALDecoding, UntrustedPathsAndReferencingDocuments) {
  // A VRT document naming an absolute file, as .vrt and disguised as .tif.
  const std::string vrt = "<VRTDataset rasterXSize=\"5\" rasterYSize=\"3\"><VRTRasterBand dataType=\"Byte\" band=\"1\">"
                          "<SimpleSource><SourceFilename relativeToVRT=\"0\">" +
                          path("grey.png") +
                          "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>"
                          "</VRTRasterBand></VRTDataset>";
  // The document refers to an existing image of matching size, so opening it as a VRT could
  // succeed; the exception therefore shows that it was refused. The name ending in ".tif" covers a
  // document whose extension hides its format.
  for (const std::string name : {"doc.vrt", "doc.tif"}) {
    vrdtest::writeFile(path(name), std::vector<unsigned char>(vrt.begin(), vrt.end()));
    const std::string filePath = path(name);
    const std::wstring fileUri = L"file:" + std::wstring(filePath.begin(), filePath.end());
    for (const std::wstring& key : {fileUri, L"memory://1/2/" + std::wstring(name.begin(), name.end())})
      EXPECT_THROW(decodeBytes(vrt, key), std::runtime_error) << name;
  }
  // Library file-system paths are never opened by name: a file URI naming
  // one decodes the stream's bytes, not the file the library would find.
  const std::string rgb = vrdtest::readFile(path("rgb.png"));
  // FALSE leaves the buffer with the caller, so rgb must live until the file is unlinked below.
  VSILFILE* secret = VSIFileFromMemBuffer("/vsimem/secret.png", reinterpret_cast<GByte*>(const_cast<char*>(rgb.data())),
                                          rgb.size(), FALSE);
  for (const wchar_t* key : {L"file:/vsimem/secret.png", L"file:/vsicurl/http://127.0.0.1:9/x.png"}) {
    // The stream holds a grey image while the in-memory file is RGB, so the format reveals which
    // of the two was decoded.
    const Decoded d = decodeBytes(vrdtest::readFile(path("grey.png")), key);
    EXPECT_EQ(d.texture->getFormat(), vrdx::Texture::GREY8) << std::wstring(key).size();
  }
  VSIFCloseL(secret);
  // Closing does not remove an in-memory file. Left in place, it would be counted by the tests
  // that expect /vsimem/ to be empty.
  VSIUnlink("/vsimem/secret.png");
}

TEST_F(GDALDecoding, MemoryFilesAreRemoved) {
  const std::string bytes = vrdtest::readFile(path("rgba.png"));
  for (int i = 0; i < 1000; ++i)
    decodeBytes(bytes, L"memory://1/2/x.png");
  // The failing path has to clean up as well, so one undecodable input follows the successful
  // ones.
  EXPECT_THROW(decodeBytes("junk", L"memory://1/2/j.png"), std::runtime_error);
  // The listing covers the whole process, not just this test's files. It may be null when nothing
  // is there; CSLCount then gives 0 and CSLDestroy does nothing.
  char** list = VSIReadDir("/vsimem/");
  EXPECT_EQ(CSLCount(list), 0);
  CSLDestroy(list);
}

TEST(GDALPalette, InterpretationsAndOutOfTableIndices) {
  using Entry = GDAL::Palette::Entry;
  struct Case {
    int interpretation;
    std::vector<Entry> entries;
    vrdx::Texture::PixelFormat format;
    std::vector<uint8_t> expected; // for indices 0, 1, 7
  };
  uint8_t hr, hg, hb;
  // The expected colour comes from the function itself, so the HSV case checks only that
  // applyPalette divides the entry's components by 255 and passes them on in order. The conversion
  // is tested in HsvSectors.
  GDAL::hsvToRgb8(10 / 255.0f, 200 / 255.0f, 100 / 255.0f, hr, hg, hb);
  // Index 7 lies outside every table and becomes grey 7, opaque where there is alpha. Components
  // wrap modulo 256: 300 gives 44. For interpretation 1, one alpha other than 255 turns the result
  // into RGBA8. Interpretation 2 multiplies complements: {255, 51, 0, 102} gives 0 × 153 / 255 =
  // 0, 204 × 153 / 255 = 122 and 255 × 153 / 255 = 153. An unknown interpretation leaves indices
  // and format as they were.
  const std::vector<Case> cases = {
      {0, {{12, 0, 0, 0}, {300, 0, 0, 0}}, vrdx::Texture::RGB8, {12, 12, 12, 44, 44, 44, 7, 7, 7}},
      {1, {{1, 2, 3, 255}, {4, 5, 6, 255}}, vrdx::Texture::RGB8, {1, 2, 3, 4, 5, 6, 7, 7, 7}},
      {1, {{1, 2, 3, 255}, {4, 5, 6, 9}}, vrdx::Texture::RGBA8, {1, 2, 3, 255, 4, 5, 6, 9, 7, 7, 7, 255}},
      {2, {{0, 0, 0, 0}, {255, 51, 0, 102}}, vrdx::Texture::RGB8, {255, 255, 255, 0, 122, 153, 7, 7, 7}},
      {3, {{0, 0, 0, 0}, {10, 200, 100, 0}}, vrdx::Texture::RGB8, {0, 0, 0, hr, hg, hb, 7, 7, 7}},
      {9, {{1, 2, 3, 4}}, vrdx::Texture::GREY8, {0, 1, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interpretation);
    GDAL::Palette palette;
    palette.interpretation = c.interpretation;
    palette.entries = c.entries;
    // Rebuilt for each case, because applyPalette takes buffer and format by reference and changes
    // both: three indices become 9 bytes of RGB8 or 12 of RGBA8.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[3]{0, 1, 7});
    vrdx::Texture::PixelFormat format = vrdx::Texture::GREY8;
    GDAL::applyPalette(palette, pixels, 3, format);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(std::vector<uint8_t>(pixels.get(), pixels.get() + c.expected.size()), c.expected);
  }
}

TEST(GDALPalette, HsvSectors) {
  // The hues (k + 0.5) / 6 hit the middle of each of the six sectors once. Saturation 0 gives
  // equal channels whatever the hue, here 0.4 × 255 = 102, and a hue that is not a number gives
  // black.
  struct Case {
    float h, s, v;
    uint8_t r, g, b;
  };
  // V = 255.5 → 255; with s = 0.5, f = 0.5: P = 128, Q = T = 191.
  const std::vector<Case> cases = {
      {0.3f, 0.0f, 0.4f, 102, 102, 102},     {0.5f / 6, 0.5f, 1.0f, 255, 191, 128},
      {1.5f / 6, 0.5f, 1.0f, 191, 255, 128}, {2.5f / 6, 0.5f, 1.0f, 128, 255, 191},
      {3.5f / 6, 0.5f, 1.0f, 128, 191, 255}, {4.5f / 6, 0.5f, 1.0f, 191, 128, 255},
      {5.5f / 6, 0.5f, 1.0f, 255, 128, 191}, {NAN, 0.5f, 1.0f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t r = 0, g = 0, b = 0;
    GDAL::hsvToRgb8(c.h, c.s, c.v, r, g, b);
    // Compared as int so that a failure prints numbers instead of characters. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.h;
  }
}

} // namespace

namespace {

TEST_F(GDALDecoding, MutatedFixturesFailCleanly) {
  // The fixed seed repeats the same mutations on each run, so a failing input can be reproduced.
  std::mt19937 random(20261217);
  int failures = 0;
  for (const std::string file :
       {"grey.png", "palette-alpha.png", "int16.tif", "byte5.tif", "palette.gif", "rgb.bmp", "rgba.tga"}) {
    const std::string original = vrdtest::readFile(path(file));
    const std::wstring key = L"memory://1/2/" + std::wstring(file.begin(), file.end());
    for (int round = 0; round < 60; ++round) {
      std::string bytes = original;
      if (round % 3 == 0) {
        // The new length lies between 0 and the old size minus 1, so the file is really shortened,
        // possibly to nothing.
        bytes.resize(random() % bytes.size());
      } else {
        // Changes one to four bytes. The XOR mask is 1 to 255, never 0, so each step alters the
        // byte it hits.
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
          bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
      }
      try {
        // A damaged image may still decode. What counts is that a failure arrives as a
        // std::exception and not as a crash.
        decodeBytes(bytes, key);
      } catch (const std::exception&) {
        ++failures;
      }
    }
  }
  // Guards against mutations too mild to reach the error paths, which would leave the check of
  // /vsimem/ below with successful decodes only.
  EXPECT_GT(failures, 0);
  char** list = VSIReadDir("/vsimem/");
  EXPECT_EQ(CSLCount(list), 0);
  CSLDestroy(list);
}

} // namespace
