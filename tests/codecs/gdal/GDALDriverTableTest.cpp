// Every driver the decoder opens with gets a small valid image, written by
// the library's own writer or by hand (make_driver_fixtures.py), with two
// decoys beside it: a world file and an ".aux.xml" that the library reads
// when it opens the image by its path. Decoded from its bytes and as a file,
// each image gives what the library reads from it, the world file where the
// library takes one and never the ".aux.xml". The drivers that read a second
// file are refused even for images the library itself opens.
#include "codecs/gdal/GDALDecoderTable.h"
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/Texture.h"

#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>

namespace {

struct Decoded {
  std::shared_ptr<vrdx::Texture> texture;
  std::string failure; ///< the exception's text when decoding threw
};

Decoded decode(const std::string& bytes, const std::wstring& key) {
  GDAL::GDALTextureDecoder decoder;
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream(bytes);
  std::wstring warnings;
  Decoded decoded;
  try {
    decoder.decode(results, stream, nullptr, key, nullptr, warnings);
    decoded.texture = std::dynamic_pointer_cast<vrdx::Texture>(results.at(0));
  } catch (const std::exception& e) {
    decoded.failure = e.what();
  }
  return decoded;
}

std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

std::wstring fileKey(const std::filesystem::path& path) {
  return L"file:" + wide(path.string());
}

std::vector<uint8_t> bottomRowFirst(const std::vector<uint8_t>& pixels, size_t rowBytes) {
  std::vector<uint8_t> out;
  for (size_t row = pixels.size() / rowBytes; row-- > 0;)
    out.insert(out.end(), pixels.begin() + static_cast<long>(row * rowBytes),
               pixels.begin() + static_cast<long>((row + 1) * rowBytes));
  return out;
}

const std::map<std::string, vrdx::Texture::PixelFormat> FORMATS = {
    {"GREY8", vrdx::Texture::GREY8}, {"GREY16", vrdx::Texture::GREY16},   {"RGB8", vrdx::Texture::RGB8},
    {"RGBA8", vrdx::Texture::RGBA8}, {"FLOAT32", vrdx::Texture::FLOAT32},
};

// One line of make_driver_fixtures.py.
struct Fixture {
  std::string driver, file, format;
  uint32_t width = 0, height = 0;
  std::array<double, 6> byPath{}, bytesOnly{};
  double offset = 0, scale = 1;
  std::string noData;
  int decoyReadByPath = 0;
};

class GDALDriverTable : public ::testing::Test {
protected:
  void SetUp() override {
    VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
    VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
    GDAL::registerDriversIfNone();
    GDAL::refreshAllowedDrivers();
  }
  vrdtest::TempFolder mFolder{"vrd-gdal-drivers-"};
};

// Drivers without a fixture: the library cannot write them, and a small file
// by hand is out of reach (satellite products with their own compression and
// record layouts), or its writer makes files its reader refuses (Leveller).
const std::set<std::string> WITHOUT_FIXTURE = {"JDEM", "ESAT", "BSB", "MSGN", "RIK", "Leveller", "GFF", "NWT_GRC"};

TEST_F(GDALDriverTable, EveryDecodingDriverReadsItsImageAloneAndItsWorldFile) {
  const std::vector<std::string> drivers = GDAL::allowedDrivers()->names();
  ASSERT_FALSE(drivers.empty());
  std::vector<std::string> arguments = {VRD_TEST_SOURCE_DIR "/codecs/gdal/make_driver_fixtures.py",
                                        mFolder.path().string()};
  arguments.insert(arguments.end(), drivers.begin(), drivers.end());
  std::istringstream lines(vrdtest::runProgram(VRD_PYTHON3, arguments));
  std::set<std::string> seen, withoutFixture;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    Fixture f;
    in >> f.driver >> f.file;
    seen.insert(f.driver);
    if (f.file == "none") {
      withoutFixture.insert(f.driver);
      continue;
    }
    in >> f.format >> f.width >> f.height;
    for (double& v : f.byPath)
      in >> v;
    for (double& v : f.bytesOnly)
      in >> v;
    in >> f.offset >> f.scale >> f.noData >> f.decoyReadByPath;
    ASSERT_FALSE(in.fail()) << line;
    SCOPED_TRACE(f.driver + " " + f.file);

    const std::filesystem::path path = mFolder.path() / f.file;
    const std::string bytes = vrdtest::readFile(path);
    const std::string name = path.filename().string();
    const std::vector<unsigned char> top = vrdtest::readBytes(mFolder.path() / (f.driver + ".pixels"));
    const vrdx::Texture::PixelFormat format = FORMATS.at(f.format);
    const std::vector<uint8_t> expected =
        bottomRowFirst(std::vector<uint8_t>(top.begin(), top.end()), f.width * vrdx::Texture::getBytesPerPixel(format));
    struct Route {
      std::wstring key;
      const std::array<double, 6>& geoTransform;
    };
    for (const Route& route : {Route{L"memory://1/2/" + wide(name), f.bytesOnly}, Route{fileKey(path), f.byPath}}) {
      SCOPED_TRACE(std::string(route.key.begin(), route.key.end()));
      const Decoded d = decode(bytes, route.key);
      ASSERT_TRUE(d.texture) << d.failure;
      EXPECT_EQ(d.texture->getFormat(), format);
      EXPECT_EQ(d.texture->getWidth(), f.width);
      EXPECT_EQ(d.texture->getHeight(), f.height);
      const auto* p = static_cast<const uint8_t*>(d.texture->getBuffer());
      EXPECT_TRUE(std::vector<uint8_t>(p, p + d.texture->getBufferSize()) == expected);
      const std::vector<double>& gt = d.texture->getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM);
      EXPECT_EQ(std::vector<double>(gt.begin(), gt.end()),
                std::vector<double>(route.geoTransform.begin(), route.geoTransform.end()));
      // The decoy states 77 for all three; the image's own values stand.
      EXPECT_EQ(d.texture->getFloatArray(vrdx::Texture::METADATA_KEY_OFFSET)[0], f.offset);
      EXPECT_EQ(d.texture->getFloatArray(vrdx::Texture::METADATA_KEY_SCALE)[0], f.scale);
      const double noData = d.texture->getFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE)[0];
      if (f.noData == "unset")
        EXPECT_NE(noData, 77.0);
      else
        EXPECT_EQ(noData, std::stod(f.noData));
    }
  }
  EXPECT_EQ(seen, std::set<std::string>(drivers.begin(), drivers.end()));
  EXPECT_EQ(withoutFixture, WITHOUT_FIXTURE);
  // The decoys are real: the library reads the ".aux.xml" by path for most
  // drivers, the world file for the common image formats.
  std::istringstream again(vrdtest::runProgram(VRD_PYTHON3, {"-c", R"(
import sys
from osgeo import gdal
for name in sys.argv[1:]:
    ds = gdal.Open(name)
    print(ds.GetRasterBand(1).GetOffset(), ds.GetGeoTransform()[0])
)",
                                                             (mFolder.path() / "PNG/t.png").string()}));
  std::string offset, originX;
  again >> offset >> originX;
  EXPECT_EQ(offset + " " + originX, "77.0 499.0");
  char** left = VSIReadDir("/vsimem/");
  EXPECT_EQ(CSLCount(left), 0);
  CSLDestroy(left);
}

// Images the library itself opens with a driver that reads a second file:
// the decoder refuses each, by path and from its bytes, with its failure
// line, and the second file's bytes reach nothing.
TEST_F(GDALDriverTable, DriversThatReadSecondFilesAreRefused) {
  const char* script = R"(
import os, sys
import numpy
from osgeo import gdal, osr
gdal.UseExceptions()
gdal.PushErrorHandler("CPLQuietErrorHandler")  # PCIDSK probes its channel files with every driver
out = sys.argv[1]
source = gdal.GetDriverByName("MEM").Create("", 5, 3, 3, gdal.GDT_Byte)
source.SetGeoTransform((10.0, 0.001, 0.0, 45.0, 0.0, -0.001))
srs = osr.SpatialReference()
srs.ImportFromEPSG(4326)
source.SetProjection(srs.ExportToWkt())
for b in range(3):
    source.GetRasterBand(b + 1).WriteArray(numpy.arange(15).reshape(3, 5) * (b + 2))
for driver, name, options in [("ERS", "t.ers", []), ("EHdr", "t.bil", []), ("MFF", "t.hdr", []), ("RST", "t.rst", []),
                              ("HFA", "t.img", ["USE_SPILL=YES"]), ("PCIDSK", "t.pix", ["INTERLEAVING=FILE"]),
                              ("ADRG", "ABCDEF01.GEN", []), ("VRT", "t.vrt", [])]:
    os.makedirs(os.path.join(out, driver))
    path = os.path.join(out, driver, name)
    copy = gdal.GetDriverByName(driver).CreateCopy(path, source, options=options)
    if driver == "VRT":
        copy = gdal.GetDriverByName("GTiff").CreateCopy(os.path.join(out, driver, "t.tif"), source)
        copy = None
        gdal.Translate(path, os.path.join(out, driver, "t.tif"), format="VRT")
    copy = None
    print(driver, os.path.relpath(path, out))
)";
  std::istringstream lines(vrdtest::runProgram(VRD_PYTHON3, {"-c", script, mFolder.path().string()}));
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log);
  std::set<std::string> refused;
  std::string driver, file;
  while (lines >> driver >> file) {
    SCOPED_TRACE(driver);
    const std::filesystem::path path = mFolder.path() / file;
    GDALDatasetH byLibrary = GDALOpen(path.string().c_str(), GA_ReadOnly);
    ASSERT_NE(byLibrary, nullptr);
    EXPECT_EQ(std::string(GDALGetDriverShortName(GDALGetDatasetDriver(byLibrary))), driver);
    GDALClose(byLibrary);
    const std::string bytes = vrdtest::readFile(path);
    for (const std::wstring& key : {fileKey(path), L"memory://1/2/" + wide(path.filename().string())}) {
      log.clear();
      const Decoded d = decode(bytes, key);
      EXPECT_FALSE(d.texture);
      const std::string prefix = "Texture decoder failed to decode " + std::string(key.begin(), key.end()) + ": ";
      EXPECT_EQ(d.failure.rfind(prefix, 0), 0u) << d.failure;
      ASSERT_FALSE(log.texts().empty());
      EXPECT_EQ(log.texts().back(), wide(d.failure));
    }
    refused.insert(driver);
  }
  const std::vector<std::string>& leftOut = vrdtest::fileReadingDrivers();
  for (const std::string& name : refused)
    EXPECT_NE(std::find(leftOut.begin(), leftOut.end(), name), leftOut.end()) << name;
  EXPECT_EQ(refused.size(), 8u);
}

} // namespace
