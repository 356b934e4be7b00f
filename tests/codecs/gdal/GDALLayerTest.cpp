/*
 * Tests the thin layer between the codecs and GDAL: error capture and the global handler, names
 * and lifetime of files under /vsimem/, in-memory datasets, copies into PNG and TIFF, and the path
 * check. The copy tests follow one path: raw pixels become a dataset, the dataset is copied to
 * encoded bytes, and those bytes are opened again through a GDALMemoryFile. Some results are also
 * read by a separate Python process, so a mistake shared by writing and reading would show. The
 * memory folder is global state, and several tests expect it to be empty once their own files are
 * gone.
 */
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALErrors.h"
#include "codecs/gdal/GDALMemory.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <cpl_error.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_priv.h>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

using Records = std::vector<vrdtest::RecordingLogHandler::Record>;

// Drivers are registered once for the suite; GDALOpen and the copies to PNG and GTiff look them up
// by name or content.
class GDALLayer : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    GDAL::registerDriversIfNone();
    GDAL::refreshAllowedDrivers();
  }
};

// A null list gives an empty vector, which is the state the tests expect after cleanup.
std::vector<std::string> memFiles() {
  std::vector<std::string> names;
  char** list = VSIReadDir("/vsimem/");
  for (char** p = list; p != nullptr && *p != nullptr; ++p)
    names.emplace_back(*p);
  CSLDestroy(list);
  return names;
}

// A report goes to as many as two places. All are logged; failures also join errors(), warnings
// also join the caller's text, and a debug report is logged and nothing more. The iCCP warning
// from libpng is the exception: it is logged but kept out of the caller's warnings.
TEST_F(GDALLayer, CaptureRoutesReportsByClass) {
  struct Case {
    CPLErr errorClass;
    const char* message;
    std::wstring record;
    vrd::LogLevel level;
  };
  // The trailing (1) is the error number, CPLE_AppDefined. The last case sends the UTF-8 bytes C3
  // A4, which must arrive as the single character U+00E4.
  const std::vector<Case> cases = {
      {CE_Debug, "dbg", L"texture decoder (gdal) none/debug event: 'dbg' (1)", vrd::LOG_DEBUG},
      {CE_Failure, "bad one", L"texture decoder error detected: 'bad one' (1)", vrd::LOG_WARNING},
      {CE_Warning, "first", L"texture decoder warning detected: 'first' (1)", vrd::LOG_WARNING},
      {CE_Failure, "bad two", L"texture decoder error detected: 'bad two' (1)", vrd::LOG_WARNING},
      {CE_Warning, "libpng: iCCP: known incorrect sRGB profile",
       L"texture decoder warning detected: 'libpng: iCCP: known incorrect sRGB profile' (1)", vrd::LOG_WARNING},
      {CE_Warning, "zweite \xC3\xA4", L"texture decoder warning detected: 'zweite \u00E4' (1)", vrd::LOG_WARNING},
  };
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scoped(handler);
  std::wstring warnings;
  std::string errors;
  {
    GDAL::GDALErrorCapture capture(&warnings);
    for (const Case& c : cases)
      CPLError(c.errorClass, CPLE_AppDefined, "%s", c.message);
    // The errors are fetched while the capture is alive; the warnings go to a string that outlives
    // it.
    errors = capture.errors();
  }
  // The end of the capture also clears GDAL's last error, so later code does not mistake it for
  // its own.
  EXPECT_EQ(CPLGetLastErrorType(), CE_None);
  const Records records = handler.records();
  ASSERT_EQ(records.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(records[i].text, cases[i].record);
    EXPECT_EQ(records[i].level, cases[i].level);
  }
  // Entries are separated by a line break, with none after the last.
  EXPECT_EQ(errors, "bad one\nbad two");
  EXPECT_EQ(warnings, L"first\nzweite \u00E4");
}

TEST_F(GDALLayer, GlobalHandlerLogsOutsideCaptureAndIsRestored) {
  // The host handler must convert to a plain function pointer, so it cannot capture; a static is
  // reachable without that. It is cleared because it would survive a repeated run of the test.
  static std::vector<std::string> hostMessages;
  hostMessages.clear();
  CPLErrorHandler host = [](CPLErr, CPLErrorNum, const char* message) { hostMessages.emplace_back(message); };
  CPLErrorHandler before = CPLSetErrorHandler(host);
  vrdtest::RecordingLogHandler handler;
  {
    vrdtest::ScopedLogHandler scoped(handler);
    GDAL::installGlobalGDALErrorHandler();
    GDAL::installGlobalGDALErrorHandler(); // a second registration keeps the host's handler
    // Four reports are sent while the global handler is installed, but three records are expected:
    // the one of class CE_None is dropped.
    CPLError(CE_Failure, 7, "outside");
    CPLError(CE_None, 7, "nothing");
    CPLError(CE_Warning, 3, "careful");
    std::wstring warnings;
    {
      // The capture takes precedence over the global handler while it lives, so this report has
      // the decoder wording and is a warning, not an error.
      GDAL::GDALErrorCapture capture(&warnings);
      CPLError(CE_Failure, 1, "inside");
    }
    // One restore undoes both installs.
    GDAL::restoreGlobalGDALErrorHandler();
  }
  CPLError(CE_Warning, 1, "host again");
  CPLErrorReset();
  // The handler found at the start goes back in, or later tests would still report to this one's
  // list.
  CPLSetErrorHandler(before);
  const Records records = handler.records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, L"Global GDAL error handler: 'outside' (code = 7)");
  EXPECT_EQ(records[0].level, vrd::LOG_ERROR);
  EXPECT_EQ(records[1].text, L"Global GDAL error handler: 'careful' (code = 3)");
  EXPECT_EQ(records[1].level, vrd::LOG_WARNING);
  EXPECT_EQ(records[2].text, L"texture decoder error detected: 'inside' (1)");
  // Seeing just the last message proves that the earlier ones did not also reach the host.
  EXPECT_EQ(hostMessages, std::vector<std::string>{"host again"});
}

TEST_F(GDALLayer, NamesAndMemoryFiles) {
  const auto tid = static_cast<uint32_t>(syscall(SYS_gettid));
  EXPECT_EQ(GDAL::makeThreadMemFileName("tmp", "GTiff"), "/vsimem/tmp_" + std::to_string(tid) + ".GTiff");
  std::string other;
  // This thread is still running, so the other one cannot have the same id, and the names must
  // differ.
  std::thread([&] { other = GDAL::makeThreadMemFileName("tmp", "GTiff"); }).join();
  EXPECT_NE(other, GDAL::makeThreadMemFileName("tmp", "GTiff"));

  const std::vector<uint8_t> bytes = {1, 2, 3};
  {
    GDAL::GDALMemoryFile file(L".png", bytes.data(), bytes.size());
    // The name is built from the address of the bytes. Two files over the same block would
    // therefore collide unless the thread id is added, which the fourth argument does below.
    EXPECT_EQ(file.name(), "/vsimem/tmp_" + std::to_string(reinterpret_cast<uintptr_t>(bytes.data())) + ".png");
    VSIStatBufL stat;
    ASSERT_EQ(VSIStatL(file.name().c_str(), &stat), 0);
    EXPECT_EQ(stat.st_size, 3);
  }
  EXPECT_TRUE(memFiles().empty());
  // A block other threads may hand over too: one file per thread, both live.
  {
    GDAL::GDALMemoryFile here(L".png", bytes.data(), bytes.size(), true);
    EXPECT_EQ(here.name(), "/vsimem/tmp_" + std::to_string(reinterpret_cast<uintptr_t>(bytes.data())) + "_" +
                               std::to_string(tid) + ".png");
    // Both files are alive inside the thread, hence the count of 2. join() waits until the
    // thread's own file has gone, so the check after it shows that its removal left the first file
    // in place.
    std::thread([&] {
      GDAL::GDALMemoryFile there(L".png", bytes.data(), bytes.size(), true);
      EXPECT_NE(there.name(), here.name());
      EXPECT_EQ(memFiles().size(), 2u);
    }).join();
    VSIStatBufL stat;
    EXPECT_EQ(VSIStatL(here.name().c_str(), &stat), 0);
  }
  EXPECT_TRUE(memFiles().empty());
  // The files were made over this block, and removing them must leave the caller's bytes as they
  // were.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// With bottomFirst the last row of the input is read as the first: 1 2 / 3 4 / 5 6 comes back as 5
// 6 / 3 4 / 1 2. Pixels within a row keep their order.
TEST_F(GDALLayer, MemDatasetRowOrder) {
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6}; // 2 × 3, one byte per pixel
  for (bool bottomFirst : {false, true}) {
    GDALDataset* ds = GDAL::createMemDataset(pixels, GDT_Byte, GDT_Byte, 2, 3, 1, 1, 1, bottomFirst);
    uint8_t read[6] = {};
    // The spacings are 1 byte to the next pixel and 2 to the next row, so the result is packed
    // like the input.
    ASSERT_EQ(ds->RasterIO(GF_Read, 0, 0, 2, 3, read, 2, 3, GDT_Byte, 1, nullptr, 1, 2, 1, nullptr), CE_None);
    const std::vector<uint8_t> expected =
        bottomFirst ? std::vector<uint8_t>{5, 6, 3, 4, 1, 2} : std::vector<uint8_t>{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::vector<uint8_t>(read, read + 6), expected) << bottomFirst;
    GDALClose(ds);
  }
  const uint8_t row[] = {9, 8, 7};
  // A single row is its own mirror image, so bottomFirst must change nothing and must not step
  // outside the block.
  GDALDataset* one = GDAL::createMemDataset(row, GDT_Byte, GDT_Byte, 3, 1, 1, 1, 1, true);
  uint8_t read[3] = {};
  ASSERT_EQ(one->RasterIO(GF_Read, 0, 0, 3, 1, read, 3, 1, GDT_Byte, 1, nullptr, 1, 3, 1, nullptr), CE_None);
  EXPECT_EQ(std::vector<uint8_t>(read, read + 3), (std::vector<uint8_t>{9, 8, 7}));
  GDALClose(one);

  // Sizes and band counts the library refuses to create.
  struct Refused {
    int width, height, bands;
  };
  for (const Refused& r : {Refused{0, 1, 1}, Refused{2, -1, 1}, Refused{1, 1, -1}}) {
    try {
      // If a dataset were created after all, GDALClose would free it before the failure is
      // recorded.
      GDALClose(GDAL::createMemDataset(row, GDT_Byte, GDT_Byte, r.width, r.height, 1, r.bands, 1, false));
      ADD_FAILURE() << r.width << " x " << r.height << " x " << r.bands;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("GDAL could not create an in-memory dataset", e.what());
    }
  }
  // The refusals leave a last error behind in the library, which is cleared for the tests that
  // follow.
  CPLErrorReset();
}

// The copy both resizes and encodes. Each source pixel encodes its own position, so the result
// tells exactly which ones were sampled.
TEST_F(GDALLayer, CopyToPngResizesByNearestNeighbour) {
  // 4 × 2 RGBA8: pixel (x, y) = (10x + y, 100 + x, 200 - y, 255).
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      for (int v : {10 * x + y, 100 + x, 200 - y, 255})
        pixels.push_back(static_cast<uint8_t>(v));
  GDALDataset* ds = GDAL::createMemDataset(pixels.data(), GDT_Byte, GDT_Byte, 4, 2, 4, 4, 1, false);
  GDAL::MemoryCopy png = GDAL::copyToFormatInMemory(ds, "PNG", nullptr, 2, 1, 4, nullptr);
  // The source dataset can go now, since the copy holds its encoded bytes itself.
  GDALClose(ds);
  ASSERT_GT(png.length, 8u);
  EXPECT_EQ(std::memcmp(png.bytes.get(), "\x89PNG", 4), 0);
  EXPECT_TRUE(memFiles().empty());
  // Read back by GDAL itself from a file of those bytes: nearest neighbour
  // samples the centres of x = 1 and x = 3 in row 1... of the 2 × 1 target.
  GDAL::GDALMemoryFile file(L".png", png.bytes.get(), png.length);
  // The name refers to the memory file declared above, so the dataset has to be closed before that
  // file goes out of scope.
  GDALDatasetH back = GDALOpen(file.name().c_str(), GA_ReadOnly);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GDALGetRasterXSize(back), 2);
  EXPECT_EQ(GDALGetRasterYSize(back), 1);
  uint8_t read[8] = {};
  // The spacings of 4, 8 and 1 ask for interleaved RGBA: the next pixel is 4 bytes on, the next
  // row 8, the next band 1.
  ASSERT_EQ(GDALDatasetRasterIO(back, GF_Read, 0, 0, 2, 1, read, 2, 1, GDT_Byte, 4, nullptr, 4, 8, 1), CE_None);
  GDALClose(back);
  // Target pixel i samples source column floor((i + 0.5) × 2) and row 1.
  const std::vector<uint8_t> nearest = {11, 101, 199, 255, 31, 103, 199, 255};
  // Target pixel 0 takes column floor(0.5 * 2) = 1, giving 10 * 1 + 1 = 11, 101, 199; pixel 1
  // takes column floor(1.5 * 2) = 3, giving 31, 103, 199.
  EXPECT_EQ(std::vector<uint8_t>(read, read + 8), nearest);

  // PIL, which shares no code with the library, reads the same pixels.
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  vrdtest::TempFolder folder("vrd-gdal-layer-");
  vrdtest::writeFile(folder.path() / "copy.png",
                     std::vector<unsigned char>(png.bytes.get(), png.bytes.get() + png.length));
  // The script gets the path on standard input and prints mode, size and raw bytes on one line, so
  // a single string comparison covers them all.
  const std::string reading = vrdtest::runPython("import sys\nfrom PIL import Image\n"
                                                 "im = Image.open(sys.stdin.read().strip())\n"
                                                 "print(im.mode, *im.size, *im.tobytes())\n",
                                                 (folder.path() / "copy.png").string());
  EXPECT_EQ("RGBA 2 1 11 101 199 255 31 103 199 255\n", reading);
}

// The arrays deliberately do not match the three bands: four offsets, one scale, two no-data
// values. The fourth offset is ignored, and bands without a scale of their own get 1.0.
TEST_F(GDALLayer, DatasetMetadataFromTexture) {
  vrdx::TextureBuilder builder;
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM, {10.0, 0.5, 0.0, 20.0});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_OFFSET, {1.5, 2.5, 3.5, 4.5});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_SCALE, {2.0});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE, {-1.0, 7.0});
  // The units are split at the semicolons and the empty middle part is kept, so ft belongs to band
  // 3 and not to band 2.
  builder.setString(vrdx::Texture::METADATA_KEY_UNIT, L"m;;ft");
  builder.setString(vrdx::Texture::METADATA_KEY_PROJECTIONREF, L"LOCAL_CS[\"here\"]");
  // The same block serves as the texture's buffer and as the source of both datasets; it is not
  // deleted in this test.
  auto* block = new uint8_t[3]{1, 2, 3};
  auto texture = builder.createTexture(vrdx::URI::create(L"memory://1/3/t.raw"), 1, 1, vrdx::Texture::RGB8, block);
  GDALDataset* ds = GDAL::createMemDataset(block, GDT_Byte, GDT_Byte, 1, 1, 3, 3, 1, false);
  GDAL::MemoryCopy tif = GDAL::copyToFormatInMemory(ds, "GTiff", nullptr, 1, 1, 3, texture.get());
  GDALClose(ds);
  ASSERT_GT(tif.length, 0u);
  GDAL::GDALMemoryFile file(L".tif", tif.bytes.get(), tif.length);
  GDALDatasetH back = GDALOpen(file.name().c_str(), GA_ReadOnly);
  ASSERT_NE(back, nullptr);
  // Only the name is looked for, because the driver may write the rest of the projection text in
  // its own form.
  EXPECT_NE(std::string(GDALGetProjectionRef(back)).find("here"), std::string::npos);
  const double offsets[] = {1.5, 2.5, 3.5};
  const double scales[] = {2.0, 1.0, 1.0};
  const char* units[] = {"m", "", "ft"};
  for (int b = 0; b < 3; ++b) {
    // GDAL counts bands from 1, the expected arrays from 0.
    GDALRasterBandH band = GDALGetRasterBand(back, b + 1);
    EXPECT_EQ(GDALGetRasterOffset(band, nullptr), offsets[b]) << b;
    EXPECT_EQ(GDALGetRasterScale(band, nullptr), scales[b]) << b;
    EXPECT_STREQ(GDALGetRasterUnitType(band), units[b]) << b;
  }
  GDALClose(back);

  // The geotransform is padded to six entries; no-data is per band.
  GDALDataset* mem = GDAL::createMemDataset(block, GDT_Byte, GDT_Byte, 1, 1, 3, 3, 1, false);
  // Applied straight to a memory dataset, so the values can be checked without the limits of a
  // file format.
  GDAL::setDatasetMetadata(*texture, mem);
  double transform[6];
  ASSERT_EQ(mem->GetGeoTransform(transform), CE_None);
  std::vector<double> expected = texture->getFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM);
  // The first four entries must be the ones that were set; the comparison below then fills up to
  // six with zeros if the texture holds fewer.
  EXPECT_EQ((std::vector<double>(expected.begin(), expected.begin() + 4)), (std::vector<double>{10.0, 0.5, 0.0, 20.0}));
  expected.resize(6, 0.0);
  EXPECT_EQ(std::vector<double>(transform, transform + 6), expected);
  EXPECT_EQ(mem->GetRasterBand(1)->GetNoDataValue(), -1.0);
  EXPECT_EQ(mem->GetRasterBand(2)->GetNoDataValue(), 7.0);
  // The texture's third entry is its "none" marker: no value at all.
  int hasNoData = 1;
  // The flag starts at 1, so the 0 expected below must have been written by this call.
  mem->GetRasterBand(3)->GetNoDataValue(&hasNoData);
  EXPECT_EQ(hasNoData, 0);
  GDALClose(mem);
}

// The same kind of copy as above, but read by the gdalinfo program from a file on disk. All six
// geotransform entries are given, so no padding is involved.
TEST_F(GDALLayer, TiffCopyMetadataAsGdalinfoReportsIt) {
  VRD_REQUIRE_PYTHON();
  vrdx::TextureBuilder builder;
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_GEOTRANSFORM, {10.0, 0.5, 0.0, 20.0, 0.0, -0.5});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_OFFSET, {1.5, 2.5, 3.5});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_SCALE, {2.0});
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE, {-1.0});
  builder.setString(vrdx::Texture::METADATA_KEY_UNIT, L"m;;ft");
  builder.setString(vrdx::Texture::METADATA_KEY_PROJECTIONREF, L"LOCAL_CS[\"here\"]");
  auto* block = new uint8_t[6]{1, 2, 3, 4, 5, 6};
  auto texture = builder.createTexture(vrdx::URI::create(L"memory://1/6/t.raw"), 2, 1, vrdx::Texture::RGB8, block);
  GDALDataset* ds = GDAL::createMemDataset(block, GDT_Byte, GDT_Byte, 2, 1, 3, 3, 1, false);
  GDAL::MemoryCopy tif = GDAL::copyToFormatInMemory(ds, "GTiff", nullptr, 2, 1, 3, texture.get());
  GDALClose(ds);
  ASSERT_GT(tif.length, 0u);
  vrdtest::TempFolder folder("vrd-gdal-layer-");
  vrdtest::writeFile(folder.path() / "copy.tif",
                     std::vector<unsigned char>(tif.bytes.get(), tif.bytes.get() + tif.length));
  // check=True turns a failed gdalinfo into a Python error instead of empty output. A band without
  // a unit prints as '', which is what the second band is expected to give.
  const std::string reported = vrdtest::runPython(
      "import json, subprocess, sys\n"
      "info = json.loads(subprocess.run(['gdalinfo', '-json', sys.stdin.read().strip()], capture_output=True,\n"
      "                                 check=True).stdout)\n"
      "print(*info['geoTransform'])\n"
      "print('here' in info['coordinateSystem']['wkt'])\n"
      "for band in info['bands']:\n"
      "    print(band.get('offset'), band.get('scale'), band.get('noDataValue'), repr(band.get('unit', '')))\n",
      (folder.path() / "copy.tif").string());
  // The TIFF keeps one no-data value for all its bands.
  EXPECT_EQ("10.0 0.5 0.0 20.0 0.0 -0.5\nTrue\n1.5 2.0 -1.0 'm'\n2.5 1.0 -1.0 ''\n3.5 1.0 -1.0 'ft'\n", reported);
}

// Two forms are flagged: paths starting with /vsi, and a leading name followed by a colon, as in
// GTiff: or NETCDF_2:. A colon after a slash is part of an ordinary path, and "a b:" does not
// count as a name because of the space.
TEST_F(GDALLayer, UnsafePaths) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/vsicurl/http://example.invalid/x.tif", true},
      {"/vsizip//tmp/a.zip/x.png", true},
      {"GTiff:/tmp/x.tif", true},
      {"NETCDF_2:x", true},
      {"/tmp/a:b/x.png", false},
      {"/tmp/x.png", false},
      {"a b:/x", false},
  };
  for (const auto& [path, unsafe] : cases)
    EXPECT_EQ(GDAL::isUnsafeGDALPath(path), unsafe) << path;
}

} // namespace
