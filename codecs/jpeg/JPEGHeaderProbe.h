//===- codecs/jpeg/JPEGHeaderProbe.h - What a JPEG stream's header holds --===//
#ifndef VRD_CODECS_JPEG_JPEGHEADERPROBE_H
#define VRD_CODECS_JPEG_JPEGHEADERPROBE_H

#include <cstddef>
#include <cstdint>

namespace jpeg {

// Each probe reads the header of the bytes with the comment and application
// markers saved; empty bytes and any library error answer false.

/// The header reads completely and decompression starts.
bool isReadableJPEG(const uint8_t* data, size_t size);
/// The header reads and one of its saved markers is APP1.
bool hasAPP1Marker(const uint8_t* data, size_t size);
/// The header reads and its first saved marker is APP0.
bool startsWithAPP0Marker(const uint8_t* data, size_t size);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPEGHEADERPROBE_H
