//===- codecs/jpeg/JPEGCompression.h - Texture pixels to JPEG bytes -------===//
//
// The libjpeg part of the JPEG encoder: a texture's pixels, sampled to the
// target size, rows optionally reversed and reduced to the grey or RGB
// samples JPEG keeps, become one baseline JPEG stream in memory.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_JPEGCOMPRESSION_H
#define VRD_CODECS_JPEG_JPEGCOMPRESSION_H

#include "util/SizedData.h"

#include <cstddef>
#include <cstdint>

namespace vrd {
class AttributeMap;
}
namespace vrdx {
class Texture;
}

namespace jpeg {

/// The texture as a baseline JPEG at the size of GDAL::computeTargetSize,
/// with the quality of "textureQuality" and, with "textureFlipH", the last
/// buffer row as the first scanline. GREY16 keeps the high byte of each
/// sample, RGBA8 drops alpha, FLOAT32 is stretched onto 0..255 between its
/// valid extremes. The bytes are released with free(). Throws
/// std::invalid_argument "Unsupported texture format for JPEG encoding" for
/// other formats, vrdx::StatusException 30 for a target size beyond the
/// pixel limit and std::runtime_error "Unable to write JPEG file: ..." when
/// the library fails.
util::FreeingSizedData encodeTextureToJPEG(const vrdx::Texture& texture, const vrd::AttributeMap& options);

/// Where the valid samples of a float texture lie: samples equal to noData
/// and NaN are left out. With no two different valid samples, every sample
/// maps to 0.
struct FloatRange {
  double noData;
  float minimum;
  float scale;
};

/// The range of \p count samples; \p noData is
/// vrdx::Texture::METADATA_NODATAVALUE_NONE when there is none.
FloatRange computeFloatRange(const float* samples, size_t count, double noData);

/// The grey byte of \p sample: the low byte of (sample - minimum) × scale
/// truncated, in single precision; 0 for no-data, NaN and what no 32-bit
/// integer holds.
uint8_t floatToGrey8(float sample, const FloatRange& range);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGCOMPRESSION_H
