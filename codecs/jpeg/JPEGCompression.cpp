//===- codecs/jpeg/JPEGCompression.cpp - Texture pixels to JPEG bytes -----===//
#include "codecs/jpeg/JPEGCompression.h"

#include "codecs/common/TextureOptionReaders.h"
#include "codecs/gdal/GDALEncoder.h"
#include "codecs/jpeg/JPEGErrorJump.h"

#include "vrdx/Texture.h"

#include <jerror.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace jpeg {

namespace {

/// Reads the texture at the target size by nearest neighbour at pixel
/// centres.
struct RowSampler {
  const uint8_t* pixels;
  uint32_t sourceWidth;
  uint32_t sourceHeight;
  uint32_t targetWidth;
  uint32_t targetHeight;
  uint32_t bytesPerPixel;
};

/// Turns \p width fetched pixels into the samples handed to the library.
using RowConverter = void (*)(const uint8_t* in, uint8_t* out, uint32_t width, const FloatRange& range);

void grey16ToGrey8Row(const uint8_t* in, uint8_t* out, uint32_t width, const FloatRange&) {
  for (uint32_t i = 0; i < width; ++i)
    out[i] = in[2 * i + 1]; // the high byte of a little-endian sample
}

void rgbaToRgbRow(const uint8_t* in, uint8_t* out, uint32_t width, const FloatRange&) {
  for (uint32_t i = 0; i < width; ++i, in += 4, out += 3) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}

void floatToGrey8Row(const uint8_t* in, uint8_t* out, uint32_t width, const FloatRange& range) {
  for (uint32_t i = 0; i < width; ++i) {
    float sample;
    std::memcpy(&sample, in + 4 * static_cast<size_t>(i), sizeof(sample)); // buffers need not be aligned
    out[i] = floatToGrey8(sample, range);
  }
}

/// How one pixel format reaches the library; a null converter hands the
/// fetched row over as it is.
struct FormatRow {
  uint32_t bytesPerPixel;
  RowConverter convert;
  int components;
  J_COLOR_SPACE colorSpace;
};

FormatRow formatRowOf(vrdx::Texture::PixelFormat format) {
  switch (format) {
  case vrdx::Texture::GREY8: return {1, nullptr, 1, JCS_GRAYSCALE};
  case vrdx::Texture::GREY16: return {2, &grey16ToGrey8Row, 1, JCS_GRAYSCALE};
  case vrdx::Texture::RGB8: return {3, nullptr, 3, JCS_RGB};
  case vrdx::Texture::RGBA8: return {4, &rgbaToRgbRow, 3, JCS_RGB};
  case vrdx::Texture::FLOAT32: return {4, &floatToGrey8Row, 1, JCS_GRAYSCALE};
  }
  throw std::invalid_argument("Unsupported texture format for JPEG encoding");
}

/// The source row of buffer row \p row at the target size, either in place
/// or gathered into \p buffer.
const uint8_t* fetchRow(const RowSampler& sampler, uint32_t row, bool flip, uint8_t* buffer) {
  const size_t sourceRowBytes = static_cast<size_t>(sampler.sourceWidth) * sampler.bytesPerPixel;
  if (sampler.sourceWidth == sampler.targetWidth && sampler.sourceHeight == sampler.targetHeight)
    return sampler.pixels + row * sourceRowBytes;
  const uint32_t scanline = flip ? sampler.targetHeight - 1 - row : row;
  // Rounding can only reach the far edge for extreme ratios; stay inside.
  const uint32_t last = sampler.sourceHeight - 1;
  const uint32_t e = std::min(
      last, static_cast<uint32_t>((scanline + 0.5) / sampler.targetHeight * sampler.sourceHeight + 1e-12));
  const uint8_t* source = sampler.pixels + (flip ? last - e : e) * sourceRowBytes;
  const double step = 1.0 / sampler.targetWidth;
  for (uint32_t i = 0; i < sampler.targetWidth; ++i) {
    const uint32_t column = std::min(sampler.sourceWidth - 1,
                                     static_cast<uint32_t>(std::floor((i + 0.5) * step * sampler.sourceWidth + 1e-12)));
    std::memcpy(buffer + static_cast<size_t>(i) * sampler.bytesPerPixel,
                source + static_cast<size_t>(column) * sampler.bytesPerPixel, sampler.bytesPerPixel);
  }
  return buffer;
}

/// A memory destination that grows by doubling and whose bytes stay ours:
/// after a fatal error the partial stream is released like a finished one.
struct GrowingDestination {
  jpeg_destination_mgr manager;
  uint8_t* bytes;
  size_t capacity;
  size_t size;
};

extern "C" void startDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<GrowingDestination*>(info->dest);
  destination->bytes = static_cast<uint8_t*>(std::malloc(destination->capacity));
  if (destination->bytes == nullptr)
    ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  destination->manager.next_output_byte = destination->bytes;
  destination->manager.free_in_buffer = destination->capacity;
}

extern "C" boolean growDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<GrowingDestination*>(info->dest);
  const size_t grown = destination->capacity * 2;
  auto* bytes = static_cast<uint8_t*>(std::realloc(destination->bytes, grown));
  if (bytes == nullptr)
    ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
  destination->bytes = bytes;
  destination->manager.next_output_byte = bytes + destination->capacity;
  destination->manager.free_in_buffer = grown - destination->capacity;
  destination->capacity = grown;
  return TRUE;
}

extern "C" void finishDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<GrowingDestination*>(info->dest);
  destination->size = destination->capacity - destination->manager.free_in_buffer;
}

/// Everything the guarded write needs, plain data only: a fatal error
/// jumps back over the frames that use it.
struct WriteJob {
  RowSampler sampler;
  FormatRow format;
  FloatRange range;
  bool flip;
  int quality;
  uint8_t* fetchBuffer;
  uint8_t* convertBuffer;
};

enum class WriteResult { WRITTEN, LIBRARY_ERROR, SCANLINE_NOT_WRITTEN };

WriteResult writeJPEGScanlines(jpeg_compress_struct& info, GrowingDestination& destination, const WriteJob& job) {
  destination.manager.init_destination = &startDestination;
  destination.manager.empty_output_buffer = &growDestination;
  destination.manager.term_destination = &finishDestination;
  info.dest = &destination.manager;
  info.image_width = job.sampler.targetWidth;
  info.image_height = job.sampler.targetHeight;
  info.input_components = job.format.components;
  info.in_color_space = job.format.colorSpace;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job.quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const uint32_t height = job.sampler.targetHeight;
  while (info.next_scanline < height) {
    const uint32_t row = job.flip ? height - 1 - info.next_scanline : info.next_scanline;
    const uint8_t* fetched = fetchRow(job.sampler, row, job.flip, job.fetchBuffer);
    JSAMPROW line = const_cast<JSAMPROW>(fetched); // the library only reads it
    if (job.format.convert != nullptr) {
      job.format.convert(fetched, job.convertBuffer, job.sampler.targetWidth, job.range);
      line = job.convertBuffer;
    }
    if (jpeg_write_scanlines(&info, &line, 1) != 1)
      return WriteResult::SCANLINE_NOT_WRITTEN;
  }
  jpeg_finish_compress(&info);
  return WriteResult::WRITTEN;
}

// No C++ object with a destructor lives between setjmp and the library
// calls: a fatal error jumps back over them.
WriteResult guardedJPEGWrite(jpeg_compress_struct& info, ErrorJump& error, GrowingDestination& destination,
                             const WriteJob& job) {
  if (setjmp(error.jump) != 0)
    return WriteResult::LIBRARY_ERROR;
  jpeg_create_compress(&info);
  return writeJPEGScanlines(info, destination, job);
}

void releaseMalloced(void* bytes) {
  std::free(bytes);
}

} // namespace

FloatRange computeFloatRange(const float* samples, size_t count, double noData) {
  float minimum = FLT_MAX;
  float maximum = -FLT_MAX;
  for (size_t i = 0; i < count; ++i) {
    float sample;
    std::memcpy(&sample, samples + i, sizeof(sample));
    if (std::isnan(sample) || static_cast<double>(sample) == noData)
      continue;
    minimum = std::min(minimum, sample);
    maximum = std::max(maximum, sample);
  }
  // A constant texture, or one without valid samples, would scale by
  // infinity or an inverted range: all of it becomes 0 instead.
  const float scale = maximum > minimum ? 255.0f / (maximum - minimum) : 0.0f;
  return {noData, minimum, scale};
}

uint8_t floatToGrey8(float sample, const FloatRange& range) {
  if (range.scale == 0.0f || std::isnan(sample) || static_cast<double>(sample) == range.noData)
    return 0;
  const float scaled = std::trunc((sample - range.minimum) * range.scale);
  // An infinite extreme leaves 0 × infinity: NaN, which no integer holds.
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f))
    return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
}

util::FreeingSizedData encodeTextureToJPEG(const vrdx::Texture& texture, const vrd::AttributeMap& options) {
  const FormatRow format = formatRowOf(texture.getFormat());
  const GDAL::TargetSize target = GDAL::computeTargetSize(texture, options);
  GDAL::checkTargetSize(target);

  WriteJob job{};
  job.sampler = {texture.getBuffer(), texture.getWidth(), texture.getHeight(), target.width, target.height,
                 format.bytesPerPixel};
  job.format = format;
  job.flip = common::readTextureFlipH(options);
  job.quality = common::readJPEGQuality(options);
  if (texture.getFormat() == vrdx::Texture::FLOAT32)
    job.range = computeFloatRange(reinterpret_cast<const float*>(texture.getBuffer()),
                                  static_cast<size_t>(texture.getWidth()) * texture.getHeight(),
                                  GDAL::firstNoDataValue(texture));
  const std::unique_ptr<uint8_t[]> fetchBuffer(new uint8_t[static_cast<size_t>(format.bytesPerPixel) * target.width]);
  const std::unique_ptr<uint8_t[]> convertBuffer(new uint8_t[static_cast<size_t>(format.components) * target.width]);
  job.fetchBuffer = fetchBuffer.get();
  job.convertBuffer = convertBuffer.get();

  jpeg_compress_struct info;
  std::memset(&info, 0, sizeof(info));
  ErrorJump error;
  info.err = installErrorJump(error);
  GrowingDestination destination{};
  // About a quarter of the samples is where most textures end up.
  destination.capacity = std::max<size_t>(16384, static_cast<size_t>(target.width) * target.height *
                                                     static_cast<size_t>(format.components) / 4);
  const WriteResult result = guardedJPEGWrite(info, error, destination, job);
  jpeg_destroy_compress(&info);
  util::FreeingSizedData written(destination.bytes, 0, &releaseMalloced);
  switch (result) {
  case WriteResult::LIBRARY_ERROR: throw std::runtime_error(std::string("Unable to write JPEG file: ") + error.message);
  case WriteResult::SCANLINE_NOT_WRITTEN:
    throw std::runtime_error("Unable to write JPEG file: scanline not written");
  case WriteResult::WRITTEN: break;
  }
  if (destination.size > std::numeric_limits<uint32_t>::max())
    throw std::runtime_error("Unable to write JPEG file: the stream exceeds 4 GiB");
  written.size = static_cast<uint32_t>(destination.size);
  return written;
}

} // namespace jpeg
