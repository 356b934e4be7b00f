//===- codecs/dxt/DxtCompression.h - Textures as DDS files with DXT3 blocks ===//
#ifndef VRD_CODECS_DXT_DXTCOMPRESSION_H
#define VRD_CODECS_DXT_DXTCOMPRESSION_H

#include <cstdint>
#include <vector>

namespace vrdx {
class Texture;
} // namespace vrdx

namespace dxt {

/// The DDS file (classic header, DXT3 blocks, the full mipmap chain) of
/// \p texture, its rows reversed when \p flip is set. Throws
/// std::invalid_argument "No way to convert texture to dxt format" for pixel
/// formats other than RGB8 and RGBA8, and vrdx::StatusException 30 for a
/// texture without pixels or with fewer bytes than its size needs.
std::vector<uint8_t> encodeDxtTexture(const vrdx::Texture& texture, bool flip);

/// The DDS file of a BGRA image (four bytes per pixel: blue, green, red,
/// alpha; \p width × \p height pixels, row after row). Every level below the
/// full size is made here (box filter, alpha coverage kept) and handed to the
/// compressor as it is. Throws std::domain_error when the compressor refuses
/// the image, the header or a level.
std::vector<uint8_t> compressBgraToDds(const uint8_t* bgra, uint32_t width, uint32_t height);

} // namespace dxt

#endif // VRD_CODECS_DXT_DXTCOMPRESSION_H
