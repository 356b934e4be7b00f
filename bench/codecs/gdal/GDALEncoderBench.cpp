// Encoding a 2048 × 2048 photo-like RGBA8 texture as PNG (level 6), as an
// uncompressed TIFF and as a raw blob through the encoder core, against
// libpng, libtiff (writing to memory through its client interface) and
// memcpy called directly on the same pixels in the same run.
#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALEncoder.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <png.h>
#include <tiffio.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Side length in pixels. The test image, the row loops and the image headers in the direct libpng
// and libtiff runs are built from it, so changing it here keeps them in step.
constexpr uint32_t SIZE = 2048;
// Four bytes per pixel give 2048 * 2048 * 4 = 16,777,216 bytes. The cast comes first so that the
// whole product is computed as size_t.
constexpr size_t BYTES = static_cast<size_t>(SIZE) * SIZE * 4;

// Smooth gradients with a little noise, like a photographed facade.
const std::shared_ptr<vrdx::Texture>& photoTexture() {
  // A function-local static is built on first use and then kept, so the encoder and its direct
  // counterpart read the same pixels and the cost of making them is paid once.
  static const std::shared_ptr<vrdx::Texture> texture = [] {
    auto* pixels = new uint8_t[BYTES];
    // The fixed seed makes the noise, and with it the compressed size, repeat from run to run.
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < SIZE; ++y)
      for (uint32_t x = 0; x < SIZE; ++x) {
        uint8_t* p = pixels + (static_cast<size_t>(y) * SIZE + x) * 4;
        for (int c = 0; c < 3; ++c) {
          noise = noise * 1103515245u + 12345u;
          // Each channel has its own wavelengths: the x divisor is 37, 42 or 47 and the y divisor
          // 23, 26 or 29. The noise term runs from -4 to 4, so the sum stays between 14 and 242.
          // At x = 0, y = 0 it is 128 + 0 + 50 plus noise, which is 174 to 182.
          const double v = 128 + 60 * std::sin(x / (37.0 + c * 5)) + 50 * std::cos(y / (23.0 + c * 3)) +
                           static_cast<double>((noise >> 16) % 9) - 4;
          p[c] = static_cast<uint8_t>(std::min(255.0, std::max(0.0, v)));
        }
        // Alpha is opaque everywhere and takes no part in the noise sequence.
        p[3] = 255;
      }
    vrdx::TextureBuilder builder;
    return builder.createTexture(vrdx::URI::create(L"memory://1/2/photo.raw"), SIZE, SIZE, vrdx::Texture::RGBA8,
                                 pixels);
  }();
  return texture;
}

// The static pointer holds the empty map until the process ends, so the returned reference stays
// valid for every caller.
const vrd::AttributeMap& noOptions() {
  static const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(
      vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>(vrd::AttributeMapBuilder::create())->createAttributeMap());
  return *options;
}

void encodeOurs(benchmark::State& state, GDAL::GDALEncoderFormat format) {
  // Driver setup and the first build of the texture happen ahead of the loop, where the benchmark
  // clock does not run.
  GDAL::registerDriversIfNone();
  GDAL::refreshAllowedDrivers();
  const vrdx::Texture& texture = *photoTexture();
  size_t length = 0;
  for (auto _ : state) {
    const GDAL::EncodedTexture encoded = GDAL::encodeTextureWithGDAL(texture, format, noOptions());
    // The encoded result dies at the end of the iteration, so its length is copied out for the
    // counter below.
    length = encoded.length;
    benchmark::DoNotOptimize(encoded.bytes.get());
  }
  state.counters["bytes"] = static_cast<double>(length);
  // Throughput counts input pixels, not encoded output, which makes formats with very different
  // output sizes comparable.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BYTES));
}

void BM_PngEncoder(benchmark::State& state) {
  encodeOurs(state, GDAL::GDALEncoderFormat::PNG);
}

void BM_PngLibpngDirect(benchmark::State& state) {
  const uint8_t* pixels = photoTexture()->getBuffer();
  size_t length = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    // Half the raw size, 8,388,608 bytes, is only a starting capacity. The vector still grows if
    // the PNG turns out larger.
    out.reserve(BYTES / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng takes a plain function pointer, so the lambda cannot capture. The output vector
    // travels as the I/O pointer and is fetched again with png_get_io_ptr.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t size) {
          auto* sink = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          sink->insert(sink->end(), data, data + size);
        },
        nullptr);
    // The level has to be set before the first row is written, because the compressor is set up
    // with it then.
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, SIZE, SIZE, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Without interlacing one pass from top to bottom is enough. Rows are 2048 * 4 = 8192 bytes
    // apart, so row 3 starts at byte 24,576.
    for (uint32_t y = 0; y < SIZE; ++y)
      png_write_row(png, pixels + static_cast<size_t>(y) * SIZE * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    length = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(length);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BYTES));
}

void BM_TiffEncoder(benchmark::State& state) {
  encodeOurs(state, GDAL::GDALEncoderFormat::TIFF);
}

// A growable memory file for libtiff's client interface.
struct MemoryTiff {
  // The size of this vector is the length of the file. The position may lie beyond it after a
  // seek.
  std::vector<uint8_t> bytes;
  toff_t position = 0;
};

// Copies at most what is left and returns that count. With 100 bytes stored and position 90, a
// request for 20 copies 10 and leaves the position at 100.
tmsize_t tiffRead(thandle_t handle, void* data, tmsize_t size) {
  auto* file = static_cast<MemoryTiff*>(handle);
  // The subtraction is done in signed arithmetic, so a position past the end gives a negative
  // number that is clamped to 0 instead of wrapping to a huge count.
  const tmsize_t available =
      std::max<tmsize_t>(0, static_cast<tmsize_t>(file->bytes.size()) - static_cast<tmsize_t>(file->position));
  const tmsize_t n = std::min(size, available);
  std::memcpy(data, file->bytes.data() + file->position, static_cast<size_t>(n));
  file->position += static_cast<toff_t>(n);
  return n;
}

// Overwrites in place and grows the file only when the write ends past it. With 100 bytes stored,
// 4 bytes at position 8 change bytes 8 to 11 and the size stays 100, while 4 bytes at position 120
// resize to 124 and leave zeros in the gap.
tmsize_t tiffWrite(thandle_t handle, void* data, tmsize_t size) {
  auto* file = static_cast<MemoryTiff*>(handle);
  const size_t end = static_cast<size_t>(file->position) + static_cast<size_t>(size);
  if (end > file->bytes.size())
    file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->position, data, static_cast<size_t>(size));
  file->position = end;
  return size;
}

// Moves the position only; the vector is left alone until the next write. toff_t is unsigned, so a
// negative offset arrives wrapped and the addition wraps it back.
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryTiff*>(handle);
  const toff_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->position : file->bytes.size();
  file->position = base + offset;
  return file->position;
}

// The MemoryTiff belongs to the benchmark's stack frame, so there is nothing to release and its
// bytes can still be read after TIFFClose.
int tiffClose(thandle_t) {
  return 0;
}

toff_t tiffSize(thandle_t handle) {
  return static_cast<MemoryTiff*>(handle)->bytes.size();
}

// Returning 0 tells libtiff that the file cannot be mapped, so it falls back on the read callback.
int tiffMap(thandle_t, void**, toff_t*) {
  return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

void BM_TiffLibtiffDirect(benchmark::State& state) {
  const uint8_t* pixels = photoTexture()->getBuffer();
  size_t length = 0;
  for (auto _ : state) {
    MemoryTiff file;
    file.bytes.reserve(BYTES + 4096);
    // The name only labels the handle, since all I/O goes through the callbacks, which receive the
    // address of file as their handle.
    TIFF* tiff =
        TIFFClientOpen("bench.tif", "w", &file, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap, tiffUnmap);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, SIZE);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, SIZE);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // RGB accounts for three of the four samples, so the fourth must be declared as an extra one.
    // Unassociated means that the colours are not premultiplied by alpha.
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // One row per strip makes 2048 strips of 8192 bytes, each with its own entry in the directory.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    for (uint32_t y = 0; y < SIZE; ++y)
      TIFFWriteScanline(tiff, const_cast<uint8_t*>(pixels + static_cast<size_t>(y) * SIZE * 4), y, 0);
    // Closing writes the pending directory through tiffWrite, so the size is complete only after
    // this call.
    TIFFClose(tiff);
    length = file.bytes.size();
    benchmark::DoNotOptimize(file.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(length);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BYTES));
}

void BM_RawEncoder(benchmark::State& state) {
  encodeOurs(state, GDAL::GDALEncoderFormat::RAW);
}

void BM_RawMemcpy(benchmark::State& state) {
  const uint8_t* pixels = photoTexture()->getBuffer();
  for (auto _ : state) {
    // Allocating and freeing the copy are part of the timed work. No size counter is set, as the
    // output is exactly BYTES long.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[BYTES]);
    std::memcpy(copy.get(), pixels, BYTES);
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BYTES));
}

} // namespace

BENCHMARK(BM_PngEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffLibtiffDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawEncoder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMemcpy)->Unit(benchmark::kMillisecond);
