//===- util/PixelFormats.h - Sizes and names of texture pixel formats -----===//
//
// The pixel formats are the values of vrdx::Texture::PixelFormat: GREY8 1,
// GREY16 2, RGB8 3, RGBA8 4, FLOAT32 5. The storage layer needs their sizes
// without the extension API, so the table lives here.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_PIXELFORMATS_H
#define UTIL_PIXELFORMATS_H

#include "vrd/Export.h"

#include <cstdint>

namespace util {

/// Bytes per pixel of \p format (1, 2, 3, 4, 4). Throws std::invalid_argument
/// "invalid pixel format" for any value outside 1-5.
VRD_API uint8_t getPixelFormatBytesPerPixel(int32_t format);

/// Channels of \p format (1, 1, 3, 4, 1; FLOAT32 is one channel of four
/// bytes). Throws std::invalid_argument "invalid pixel format" outside 1-5.
VRD_API uint8_t getPixelFormatChannelCount(int32_t format);

/// The name text ("GREY8" ... "FLOAT32"), or null outside 1-5.
VRD_API const char* findPixelFormatName(int32_t format);

/// The largest pixel byte count a texture may have: counts are unsigned 32-bit
/// throughout the system.
constexpr uint64_t MAX_TEXTURE_BYTES = 0xFFFFFFFFull;

/// width × height × bytes per pixel of \p format, in 64 bits (never wraps).
/// Throws std::invalid_argument "invalid pixel format" outside 1-5.
VRD_API uint64_t computeTextureByteCount(uint32_t width, uint32_t height, int32_t format);

} // namespace util

#endif // UTIL_PIXELFORMATS_H
