//===- codecs/jpeg/JPEGDecompression.h - JPEG bytes to texture pixels -----===//
//
// The libjpeg part of the JPEG decoder: one JPEG stream in memory becomes a
// pixel buffer in the texture's layout (rows optionally reversed, a spare
// fourth byte per pixel when an alpha plane follows). The library's fatal
// errors are caught inside and come back as exceptions.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_JPEGDECOMPRESSION_H
#define VRD_CODECS_JPEG_JPEGDECOMPRESSION_H

#include "vrdx/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace jpeg {

/// Decoded pixels and what the library had to say about the stream.
struct DecodedJPEG {
  std::unique_ptr<uint8_t[]> pixels; ///< bytes per pixel of format × width × height
  uint32_t width = 0;
  uint32_t height = 0;
  vrdx::Texture::PixelFormat format = vrdx::Texture::RGB8;
  /// The library's last warning (recoverable corruption); empty when none.
  std::string warning;
};

/// Decodes the JPEG stream of \p size bytes. With \p flip the first scanline
/// becomes the buffer's last row. With \p withAlpha the texture is RGBA8
/// (the fourth byte 255, left for an alpha plane); a grayscale stream is
/// then refused. Throws std::runtime_error with the library's message on a
/// fatal library error, with the decoder's own text for an unsupported
/// colour space, a missing scanline or an image beyond the pixel limit, and
/// std::bad_alloc when the pixel buffer cannot be had.
DecodedJPEG decodeJPEGPixels(const uint8_t* bytes, size_t size, bool flip, bool withAlpha);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGDECOMPRESSION_H
