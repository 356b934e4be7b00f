// Decoding a large PNG and a large Float32 TIFF through the texture decoder,
// against the image library called directly on the same bytes (memory file,
// open, one read of all bands), and the PNG also against libpng's own reader.
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "support/InPlaceStreamBuffer.h"

#include "vrdx/Texture.h"

#include <cpl_conv.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <png.h>

#include <benchmark/benchmark.h>

#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Decodes a PNG of four byte bands and a TIFF of one float band and reports the throughput.
// makeImage encodes both pictures through GDAL, once per process; decodeOurs and decodeDirect hold
// the loops for the texture decoder and the bare library. makeImage also registers the GDAL
// drivers, so png() or tiff() has to run before a loop opens a dataset; the benchmarks ensure this
// by passing the bytes in as an argument.
constexpr int SIZE = 4096;

// The bytes of a SIZE × SIZE image written by the library's \p driver from a
// MEM dataset of \p bands bands of \p type, filled with a busy pattern.
std::string makeImage(const char* driver, int bands, GDALDataType type) {
  GDAL::registerDriversIfNone();
  GDAL::refreshAllowedDrivers();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", SIZE, SIZE, bands, type, nullptr);
  std::vector<float> row(SIZE);
  // GDAL numbers bands from 1.
  for (int b = 1; b <= bands; ++b) {
    for (int y = 0; y < SIZE; ++y) {
      // The remainder keeps samples within 0 to 250, so they survive GDAL's conversion from float
      // to byte. For x = 2, y = 3, b = 1 the value is (84 ^ 6) % 251 = 82.
      for (int x = 0; x < SIZE; ++x)
        row[x] = static_cast<float>(((x * 7 + y * 13 + b * 31) ^ (x * y)) % 251);
      if (GDALRasterIO(GDALGetRasterBand(mem, b), GF_Write, 0, y, SIZE, 1, row.data(), SIZE, 1, GDT_Float32, 0, 0) !=
          CE_None)
        return std::string();
    }
  }
  const std::string name = std::string("/vsimem/bench.") + driver;
  // Closing the copy writes out what is still pending, so it must happen before the file's buffer
  // is taken.
  GDALClose(GDALCreateCopy(GDALGetDriverByName(driver), name.c_str(), mem, FALSE, nullptr, nullptr, nullptr));
  GDALClose(mem);
  vsi_l_offset length = 0;
  // TRUE detaches the buffer from the memory file and hands it to the caller, hence the CPLFree
  // after the copy.
  GByte* bytes = VSIGetMemFileBuffer(name.c_str(), &length, TRUE);
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  CPLFree(bytes);
  return image;
}

const std::string& png() {
  static const std::string bytes = makeImage("PNG", 4, GDT_Byte);
  return bytes;
}

const std::string& tiff() {
  static const std::string bytes = makeImage("GTiff", 1, GDT_Float32);
  return bytes;
}

void decodeOurs(benchmark::State& state, const std::string& bytes, const wchar_t* key) {
  GDAL::GDALTextureDecoder decoder;
  for (auto _ : state) {
    std::vector<std::shared_ptr<vrdx::Content>> results;
    vrdtest::InPlaceStreamBuffer buffer(bytes);
    std::istream stream(&buffer);
    std::wstring warnings;
    decoder.decode(results, stream, nullptr, key, nullptr, warnings);
    benchmark::DoNotOptimize(results.front().get());
  }
  // Both images hold 4 bytes per pixel, as four byte samples or as one float, so one formula
  // serves both.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIZE * SIZE * 4);
}

void decodeDirect(benchmark::State& state, const std::string& bytes, const char* name, int bands, GDALDataType type) {
  const int sampleBytes = GDALGetDataTypeSizeBytes(type);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(SIZE) * SIZE * bands * sampleBytes]);
    // FALSE leaves the bytes with the caller: the memory file merely borrows the static string, so
    // closing and unlinking it do not free them.
    VSILFILE* file =
        VSIFileFromMemBuffer(name, reinterpret_cast<GByte*>(const_cast<char*>(bytes.data())), bytes.size(), FALSE);
    GDALDatasetH ds = GDALOpenEx(name, GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    // Reads pixel-interleaved samples. Pixel and line strides are 4 and 16,384 bytes for both
    // images; the band stride is 1 for the PNG and 4 for the TIFF.
    CPLErr result = GDALDatasetRasterIO(ds, GF_Read, 0, 0, SIZE, SIZE, pixels.get(), SIZE, SIZE, type, bands, nullptr,
                                        bands * sampleBytes, SIZE * bands * sampleBytes, sampleBytes);
    benchmark::DoNotOptimize(result);
    // Dataset first, then the file handle, then the name, which the next iteration uses again.
    GDALClose(ds);
    VSIFCloseL(file);
    VSIUnlink(name);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIZE * SIZE * 4);
}

void BM_PngDecoder(benchmark::State& state) {
  decodeOurs(state, png(), L"memory://1/2/bench.png");
}
// Same bytes as BM_PngDecoder; only flipH=false in the key differs.
void BM_PngDecoderFileOrder(benchmark::State& state) {
  decodeOurs(state, png(), L"memory://1/2/bench.png?flipH=false");
}
void BM_PngLibraryDirect(benchmark::State& state) {
  decodeDirect(state, png(), "/vsimem/direct.png", 4, GDT_Byte);
}

void BM_PngLibpngDirect(benchmark::State& state) {
  const std::string& bytes = png();
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Must follow the begin call, which stores the file's own format here, and precede
    // PNG_IMAGE_SIZE, which depends on it: 4096 * 4096 * 4 = 67,108,864 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[PNG_IMAGE_SIZE(image)]);
    png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIZE * SIZE * 4);
}

void BM_Float32TiffDecoder(benchmark::State& state) {
  decodeOurs(state, tiff(), L"memory://1/2/bench.tif");
}
void BM_Float32TiffDecoderFileOrder(benchmark::State& state) {
  decodeOurs(state, tiff(), L"memory://1/2/bench.tif?flipH=false");
}
void BM_Float32TiffLibraryDirect(benchmark::State& state) {
  decodeDirect(state, tiff(), "/vsimem/direct.tif", 1, GDT_Float32);
}

} // namespace

BENCHMARK(BM_PngDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecoderFileOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibraryDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Float32TiffDecoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Float32TiffDecoderFileOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Float32TiffLibraryDirect)->Unit(benchmark::kMillisecond);
