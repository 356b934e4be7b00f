//===- codecs/lerc/LercGdalInteropTest.cpp - LERC1 tiles written by GDAL --===//
//
// GDAL's MRF driver writes LERC1 with V1=ON: each tile file (.lrc) holds one
// LERC1 blob. The fixtures are made at test time from small Float32 GeoTIFFs
// and read three ways: by ours, by liblerc (oracle program) and by GDAL
// itself through the .mrf.
//
//===----------------------------------------------------------------------===//
#include "codecs/lerc/LercInterface.h"

#include "codecs/lerc/LercOracle.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

using namespace vrdtest;
using LercNS::LercResult;

// Writes <name>.tif, translates it to <name>.mrf (64 × 64 tiles, LERC1 with
// error 0.01) and dumps GDAL's read of the .mrf as <name>.gdal (float32,
// rows × cols of the raster). Prints "name cols rows nodata" per fixture.
const char* const kMakeFixtures = R"PY(
import sys
import numpy as np
from osgeo import gdal
gdal.UseExceptions()
folder = sys.stdin.read().strip()
rng = np.random.default_rng(5)
def make(name, cols, rows, nodata):
    path = folder + '/' + name
    ds = gdal.GetDriverByName('GTiff').Create(path + '.tif', cols, rows, 1, gdal.GDT_Float32)
    y, x = np.mgrid[0:rows, 0:cols]
    a = (100 + 3.7 * np.sin(x / 5.0) + 0.25 * y + rng.normal(0, 0.3, (rows, cols))).astype(np.float32)
    if nodata is not None:
        a[(x - 20) ** 2 + (y - 30) ** 2 < 80] = nodata
        ds.GetRasterBand(1).SetNoDataValue(nodata)
    ds.GetRasterBand(1).WriteArray(a)
    ds = None
    gdal.Translate(path + '.mrf', path + '.tif', format='MRF',
                   creationOptions=['COMPRESS=LERC', 'OPTIONS=V1=ON LERC_PREC=0.01', 'BLOCKSIZE=64'])
    mrf = gdal.Open(path + '.mrf')  # kept: a band does not keep its dataset alive
    mrf.GetRasterBand(1).ReadAsArray().astype('<f4').tofile(path + '.gdal')
    mrf = None
    print(name, cols, rows, 'none' if nodata is None else nodata)
make('plain', 64, 64, None)
make('nodata', 64, 64, -9999.0)
make('smaller', 50, 37, None)
)PY";

struct Fixture {
  std::string name;
  int cols = 0, rows = 0;
  bool hasNoData = false;
  float noData = 0;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;)
    out.push_back(w);
  return out;
}

template <typename V> std::vector<V> valuesOf(const std::vector<unsigned char>& bytes) {
  std::vector<V> out(bytes.size() / sizeof(V));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(V));
  return out;
}

// Test that GDAL's LERC1 tiles (all valid, with no-data pixels, and a raster
// smaller than its tile) are described and decoded as liblerc and GDAL read
// them.
TEST(LercGdalInterop, Lerc1TilesReadLikeLibLercAndGdal) {
  VRD_REQUIRE_LERC_ORACLE();
  VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  TempFolder folder("vrd-lerc-gdal-");
  std::istringstream listing(runPython(kMakeFixtures, folder.path().string()));
  std::vector<Fixture> fixtures;
  for (std::string line; std::getline(listing, line);) {
    const std::vector<std::string> w = words(line);
    ASSERT_EQ(w.size(), 4u) << line;
    Fixture f{w[0], std::stoi(w[1]), std::stoi(w[2]), w[3] != "none", 0};
    if (f.hasNoData)
      f.noData = std::stof(w[3]);
    fixtures.push_back(f);
  }
  ASSERT_EQ(fixtures.size(), 3u);

  std::vector<std::string> commands;
  for (const Fixture& f : fixtures) {
    const std::string base = (folder.path() / f.name).string();
    commands.push_back("info " + base + ".lrc");
    commands.push_back("decode 6 64 64 1 " + base + ".lrc " + base + ".values " + base + ".valid");
  }
  const std::vector<std::string> answers = runLercOracle(commands);
  ASSERT_EQ(answers.size(), commands.size());

  size_t invalidSeen = 0;
  for (size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& f = fixtures[i];
    SCOPED_TRACE(f.name);
    const std::string base = (folder.path() / f.name).string();
    const std::vector<unsigned char> file = readBytes(base + ".lrc");
    const uint32_t fileSize = static_cast<uint32_t>(file.size());

    const std::vector<std::string> info = words(answers[2 * i]);
    ASSERT_EQ(info.size(), 15u) << answers[2 * i];
    ASSERT_EQ(info[0], "ok");
    uint32_t ours[7] = {};
    double ranges[3] = {};
    ASSERT_EQ(LercNS::getLercBlobInfo(file.data(), fileSize, ours, ranges, 7, 3), LercResult::Success);
    EXPECT_EQ(ours[0], 0u);
    EXPECT_EQ(ours[1], 6u);
    EXPECT_EQ(ours[2], 64u);
    EXPECT_EQ(ours[3], 64u);
    EXPECT_EQ(ours[4], 1u);
    EXPECT_EQ(ranges[2], 0.01);
    EXPECT_EQ(std::to_string(ours[5]), info[7]);
    EXPECT_EQ(std::to_string(ours[6]), info[8]);
    EXPECT_EQ(ours[6] + 3, fileSize); // the tile file holds the blob and 3 more bytes
    EXPECT_EQ(ranges[0], std::stod(info[12]));
    EXPECT_EQ(ranges[1], std::stod(info[13]));

    ASSERT_EQ(answers[2 * i + 1], "ok");
    const std::vector<float> refValues = valuesOf<float>(readBytes(base + ".values"));
    const std::vector<unsigned char> refValid = readBytes(base + ".valid");
    std::vector<float> values(64 * 64, -1.0f);
    std::vector<unsigned char> valid(64 * 64, 7);
    ASSERT_EQ(LercNS::decodeLercBlob(file.data(), fileSize, valid.data(), 64, 64, 1, 6, values.data()),
              LercResult::Success);
    EXPECT_EQ(valid, refValid);

    const std::vector<float> gdal = valuesOf<float>(readBytes(base + ".gdal"));
    ASSERT_EQ(gdal.size(), static_cast<size_t>(f.cols) * f.rows);
    size_t mismatches = 0;
    for (int r = 0; r < 64; ++r)
      for (int c = 0; c < 64; ++c) {
        const size_t k = static_cast<size_t>(r) * 64 + c;
        invalidSeen += valid[k] == 0;
        if (valid[k] != 0 && std::memcmp(&values[k], &refValues[k], 4) != 0)
          ++mismatches;
        if (r >= f.rows || c >= f.cols) {
          mismatches += valid[k] != 0; // outside the raster: padding of the tile
          continue;
        }
        const float g = gdal[static_cast<size_t>(r) * f.cols + c];
        if (valid[k] == 0)
          mismatches += !(f.hasNoData && g == f.noData);
        else
          mismatches += values[k] != g;
      }
    EXPECT_EQ(mismatches, 0u);
  }
  EXPECT_GT(invalidSeen, 0u);
}

} // namespace
