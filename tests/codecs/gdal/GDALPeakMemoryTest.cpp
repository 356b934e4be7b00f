// Images whose headers declare 100000 × 100000 pixels are refused without
// the process ever holding memory of that order (Release only: the
// sanitizers' own bookkeeping would hide the figure).
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "support/ProgramRunner.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const char* const MAKE_HUGE = R"(
import struct, sys, zlib
from osgeo import gdal
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
ihdr = struct.pack(">IIBBBBB", 100000, 100000, 8, 6, 0, 0, 0)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b"")
open(folder + "/huge.png", "wb").write(png)
gdal.UseExceptions()
gdal.GetDriverByName("GTiff").Create(folder + "/huge.tif", 100000, 100000, 4, gdal.GDT_Byte, ["SPARSE_OK=YES", "TILED=YES"])
)";

// The process's peak resident size in KiB.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

TEST(GDALPeakMemory, OutsizedImagesStaySmall) {
  VRD_REQUIRE_PYTHON_MODULE("osgeo.gdal", "python3-gdal");
  GDAL::registerDriversIfNone();
  GDAL::refreshAllowedDrivers();
  vrdtest::TempFolder folder("vrd-gdal-huge-");
  vrdtest::runProgram(VRD_PYTHON3, {"-c", MAKE_HUGE, folder.path().string()});
  const long before = peakResidentKiB();
  for (const char* file : {"huge.png", "huge.tif"}) {
    GDAL::GDALTextureDecoder decoder;
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::istringstream stream(vrdtest::readFile(folder.path() / file));
    std::wstring warnings;
    EXPECT_THROW(decoder.decode(results, stream, nullptr,
                                std::wstring(L"memory://1/2/") + (file[5] == 'p' ? L"h.png" : L"h.tif"), nullptr,
                                warnings),
                 std::runtime_error)
        << file;
  }
  // RGBA8 at that size would be 40 GB; allow the library's tile index.
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

} // namespace
