// Texture assets of rule packages and of plain files through the real
// plug-ins: vrd::createResolveMap (unpacked into a folder, or read in place)
// and the data backend's resolveTexture, the path a rule's texture takes.
// A raster header that names a data file (an ERS header saved as ".tif")
// must not bring another file's bytes into a texture: the library, opening
// such a file by its path, reads the named file, which the test shows
// first.
#include "codecs/common/PluginEncoderTesting.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrd/ResolveMap.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// An ERS header of 32 × 1 bytes whose pixels are in \p dataFile.
std::string ersHeader(const std::string& dataFile) {
  return "DatasetHeader Begin\n\tVersion\t= \"6.0\"\n\tDataSetType\t= ERStorage\n\tDataType\t= Raster\n"
         "\tByteOrder\t= LSBFirst\n\tDataFile\t= \"" +
         dataFile +
         "\"\n\tRasterInfo Begin\n\t\tCellType\t= Unsigned8BitInteger\n\t\tNrOfLines\t= 1\n"
         "\t\tNrOfCellsPerLine\t= 32\n\t\tNrOfBands\t= 1\n\tRasterInfo End\nDatasetHeader End\n";
}

const std::string RELATIVE_PASSWD = "../../../../../../../../../../etc/passwd";
const std::string BESIDE_BYTES = "0123456789abcdefghijklmnopqrstuv";

class GDALPackageAssets : public vrdtest::PluginRuntimeTest {
protected:
  void SetUp() override {
    VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
    PluginRuntimeTest::SetUp();
  }
  void TearDown() override {
    mMaps.clear(); // before the runtime goes
    PluginRuntimeTest::TearDown();
  }

  fs::path path(const std::string& name) const { return mFolder.path() / name; }

  /// Writes a ZIP package with Python's zipfile: each entry's bytes are the
  /// file of that name under the folder "items".
  fs::path makeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::string> arguments = {"-c",
                                          "import sys, zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                          "    for i in range(2, len(sys.argv), 2):\n"
                                          "        z.write(sys.argv[i + 1], sys.argv[i])\n",
                                          path(name).string()};
    for (const auto& [item, bytes] : entries) {
      const fs::path source = path("items") / item;
      fs::create_directories(source.parent_path());
      vrdtest::writeFile(source, std::vector<unsigned char>(bytes.begin(), bytes.end()));
      arguments.push_back(item);
      arguments.push_back(source.string());
    }
    vrdtest::runProgram(VRD_PYTHON3, arguments);
    return path(name);
  }

  /// The package's resolve map, unpacked into \p unpackFolder or read in
  /// place when it is empty.
  const vrdx::ResolveMap* resolveMapOf(const fs::path& package, const fs::path& unpackFolder) {
    const std::wstring uri = vrdx::URIUtils::createFileURI(package.wstring())->wstring();
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::ResolveMap* map =
        vrd::createResolveMap(uri.c_str(), unpackFolder.empty() ? nullptr : unpackFolder.wstring().c_str(), &status);
    EXPECT_EQ(vrd::STATUS_OK, status);
    mMaps.emplace_back(map);
    return dynamic_cast<const vrdx::ResolveMap*>(map);
  }

  /// What the library reads as the pixels of the file at \p file opened by
  /// its path; empty when it opens nothing.
  static std::string libraryReadsByPath(const fs::path& file) {
    return vrdtest::runProgram(VRD_PYTHON3, {"-c",
                                             "import sys\n"
                                             "from osgeo import gdal\n"
                                             "ds = gdal.Open(sys.argv[1])\n"
                                             "sys.stdout.buffer.write(ds.ReadRaster() if ds else b'')\n",
                                             file.string()});
  }

  struct Attempt {
    std::shared_ptr<vrdx::Texture> texture;
    std::string failure;
  };
  Attempt resolve(const std::wstring& key, const vrdx::ResolveMap* map) {
    Attempt attempt;
    std::wstring warnings;
    try {
      attempt.texture = vrdx::DataBackend::resolveTexture(nullptr, key, map, &warnings);
    } catch (const std::exception& e) {
      attempt.failure = e.what();
    }
    return attempt;
  }

  /// The decode of \p key fails with the decoder's failure line, logged as
  /// thrown, and neither carries \p secret.
  void expectRefused(const std::wstring& key, const vrdx::ResolveMap* map, const std::string& secret) {
    mLog.clear();
    const Attempt attempt = resolve(key, map);
    EXPECT_FALSE(attempt.texture);
    const std::wstring value =
        map != nullptr && map->getString(key.c_str()) != nullptr ? map->getString(key.c_str()) : key;
    const std::string prefix = "Texture decoder failed to decode " + vrdx::URI::create(value)->string() + ": ";
    EXPECT_EQ(attempt.failure.rfind(prefix, 0), 0u) << attempt.failure;
    const std::vector<std::wstring> lines = mLog.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), util::toUTF16FromOSNarrow(attempt.failure)), lines.end())
        << attempt.failure;
    for (const std::wstring& line : lines)
      EXPECT_EQ(util::toUTF8FromUTF16(line).find(secret.substr(0, 8)), std::string::npos);
  }

  vrdtest::TempFolder mFolder{"vrd-gdal-packages-"};
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>> mMaps;
};

TEST_F(GDALPackageAssets, HeadersNamingDataFilesDecodeToNothing) {
  const std::string passwd = vrdtest::readFile("/etc/passwd").substr(0, 32);
  ASSERT_EQ(passwd.size(), 32u);
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> items;
    std::string leaked; ///< what the library reads by path from the unpacked header, if anything
  };
  const std::vector<Case> cases = {
      {"relative.zip", {{"assets/t.tif", ersHeader(RELATIVE_PASSWD)}}, passwd},
      {"absolute.zip", {{"assets/t.tif", ersHeader("/etc/passwd")}}, ""},
      // A data file beside the header in the package's own folder: a texture
      // is its asset's bytes alone, so this fails as well.
      {"beside.zip", {{"assets/t.tif", ersHeader("t.bin")}, {"assets/t.bin", BESIDE_BYTES}}, BESIDE_BYTES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path package = makeZip(c.name, c.items);
    const vrdx::ResolveMap* unpacked = resolveMapOf(package, path("unpacked"));
    ASSERT_NE(unpacked, nullptr);
    const std::wstring value = unpacked->getString(L"assets/t.tif");
    const fs::path header = util::toUTF8FromUTF16(vrdx::URI::create(value)->getNativeString());
    ASSERT_TRUE(fs::is_regular_file(header)) << header;
    EXPECT_EQ(libraryReadsByPath(header), c.leaked);
    expectRefused(L"assets/t.tif", unpacked, passwd);
    expectRefused(L"assets/t.tif", resolveMapOf(package, {}), passwd);
  }
}

TEST_F(GDALPackageAssets, FileTexturesNamingFilesOutsideTheirFolderAreRefused) {
  const std::string secret = "secret bytes outside the folder!";
  fs::create_directories(path("files/tex"));
  vrdtest::writeFile(path("files/secret"), std::vector<unsigned char>(secret.begin(), secret.end()));
  const std::string header = ersHeader("../secret");
  vrdtest::writeFile(path("files/tex/t.tif"), std::vector<unsigned char>(header.begin(), header.end()));
  EXPECT_EQ(libraryReadsByPath(path("files/tex/t.tif")), secret);
  expectRefused(vrdx::URIUtils::createFileURI(path("files/tex/t.tif").wstring())->wstring(), nullptr, secret);
}

// The world file beside an image file still georeferences it; an image in a
// package read in place has none, as before.
TEST_F(GDALPackageAssets, WorldFilesBesideImageFilesStillApply) {
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  fs::create_directories(path("files"));
  vrdtest::runProgram(VRD_PYTHON3, {"-c",
                                    "import sys\n"
                                    "from PIL import Image\n"
                                    "Image.new('RGB', (5, 3), (10, 20, 30)).save(sys.argv[1])\n",
                                    path("files/w.png").string()});
  const std::string world = "2.0\n0.0\n0.0\n-2.0\n101.0\n199.0\n";
  vrdtest::writeFile(path("files/w.pgw"), std::vector<unsigned char>(world.begin(), world.end()));
  // Beside it, an ".aux.xml" stating another offset: not the asset's own.
  const std::string decoy = "<PAMDataset><PAMRasterBand band=\"1\"><Offset>77</Offset></PAMRasterBand></PAMDataset>";
  vrdtest::writeFile(path("files/w.png.aux.xml"), std::vector<unsigned char>(decoy.begin(), decoy.end()));
  const fs::path package = makeZip("world.zip", {{"assets/w.png", vrdtest::readFile(path("files/w.png"))},
                                                 {"assets/w.pgw", world},
                                                 {"assets/w.png.aux.xml", decoy}});
  struct Route {
    std::wstring key;
    const vrdx::ResolveMap* map;
    std::vector<double> geoTransform;
  };
  const std::vector<Route> routes = {
      {vrdx::URIUtils::createFileURI(path("files/w.png").wstring())->wstring(), nullptr, {100, 2, 0, 200, 0, -2}},
      {L"assets/w.png", resolveMapOf(package, {}), {0, 1, 0, 0, 0, 1}}};
  for (const Route& route : routes) {
    const Attempt attempt = resolve(route.key, route.map);
    ASSERT_TRUE(attempt.texture) << attempt.failure;
    EXPECT_EQ(attempt.texture->getFormat(), vrdx::Texture::RGB8);
    EXPECT_EQ(attempt.texture->getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM), route.geoTransform);
    EXPECT_EQ(attempt.texture->getFloatArray(vrdx::Texture::METADATA_KEY_OFFSET)[0], 0.0);
  }
}

} // namespace
