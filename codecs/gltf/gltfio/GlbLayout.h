//===- codecs/gltf/gltfio/GlbLayout.h - The glTF binary container ----------===//
//
// A GLB is a 12-byte header (magic, version, total length) and chunks of an
// 8-byte header (length, type) and data padded to 4 bytes: the JSON chunk,
// padded with spaces, then the binary chunk, padded with zeros. Every
// integer is unsigned 32-bit little-endian, so the whole file stays below
// 4 GiB.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_GLBLAYOUT_H
#define VRD_CODECS_GLTF_GLTFIO_GLBLAYOUT_H

#include <cstdint>
#include <string_view>

namespace gltfio::glb {

constexpr uint32_t MAGIC = 0x46546C67; // "glTF"
constexpr uint32_t VERSION = 2;
constexpr uint32_t CHUNK_JSON = 0x4E4F534A; // "JSON"
constexpr uint32_t CHUNK_BIN = 0x004E4942;  // "BIN\0"
constexpr uint64_t HEADER_SIZE = 12;
constexpr uint64_t CHUNK_HEADER_SIZE = 8;
constexpr uint64_t MAX_TOTAL_LENGTH = 0xFFFFFFFFu;

/// \p size rounded up to a multiple of 4.
constexpr uint64_t padded(uint64_t size) {
  return (size + 3) & ~uint64_t(3);
}

/// 12 + 8 + J + 8 + B for a JSON text and binary data of these sizes (J and
/// B padded); in 64 bits, so a result above MAX_TOTAL_LENGTH shows a file
/// that cannot be written.
constexpr uint64_t totalLength(uint64_t jsonTextSize, uint64_t binarySize) {
  return HEADER_SIZE + CHUNK_HEADER_SIZE + padded(jsonTextSize) + CHUNK_HEADER_SIZE + padded(binarySize);
}

/// The little-endian uint32 at \p offset; the caller checked that 4 bytes are there.
inline uint32_t readU32(std::string_view bytes, uint64_t offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void writeU32(unsigned char* out, uint32_t value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
  out[2] = static_cast<unsigned char>(value >> 16);
  out[3] = static_cast<unsigned char>(value >> 24);
}

} // namespace gltfio::glb

#endif // VRD_CODECS_GLTF_GLTFIO_GLBLAYOUT_H
