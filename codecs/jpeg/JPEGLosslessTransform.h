//===- codecs/jpeg/JPEGLosslessTransform.h - Flips without recompression --===//
#ifndef VRD_CODECS_JPEG_JPEGLOSSLESSTRANSFORM_H
#define VRD_CODECS_JPEG_JPEGLOSSLESSTRANSFORM_H

#include "util/SizedData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jpeg {

/// Transform codes: 0 none, 1 horizontal flip, 2 vertical flip, 3
/// transpose, 4 transverse, 5-7 rotation by 90, 180 and 270 degrees.
enum LosslessTransform : int {
  TRANSFORM_NONE = 0,
  TRANSFORM_FLIP_HORIZONTAL = 1,
  TRANSFORM_FLIP_VERTICAL = 2,
  TRANSFORM_TRANSPOSE = 3,
  TRANSFORM_TRANSVERSE = 4,
  TRANSFORM_ROTATE_90 = 5,
  TRANSFORM_ROTATE_180 = 6,
  TRANSFORM_ROTATE_270 = 7
};

/// The JPEG stream \p data transformed on its DCT coefficients, with every
/// comment and application marker copied. A transform that would have to
/// trim or leave partial blocks at an edge is refused. With \p forceJFIF the
/// first APP1 marker is dropped and, unless an APP0 marker then leads, a
/// JFIF header is written. Empty when refused or when the library fails.
util::FreeingSizedData transformJPEGLossless(const uint8_t* data, size_t size, int transform, bool forceJFIF);

/// The markers of a JPEG stream rewritten as forcing a JFIF header does it:
/// the first APP1 segment removed, then a JFIF APP0 segment (version 1.01,
/// no units, density 1 x 1, no thumbnail) inserted after SOI unless an APP0
/// segment follows SOI. Only the segments before the first marker that is
/// no application or comment marker are looked at; a stream that does not
/// start with SOI is answered empty.
std::vector<uint8_t> forceJFIFHeader(const uint8_t* data, size_t size);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGLOSSLESSTRANSFORM_H
