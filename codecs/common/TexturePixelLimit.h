//===- codecs/common/TexturePixelLimit.h - Largest image a decoder accepts -===//
//
// Image headers are untrusted: a few bytes can declare an image whose pixel
// buffer would need tens of gigabytes. Every texture decoder checks the
// declared size against one limit before it allocates anything.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_TEXTUREPIXELLIMIT_H
#define VRD_CODECS_COMMON_TEXTUREPIXELLIMIT_H

#include <cstdint>
#include <string>

namespace common {

/// The most pixels (width × height) a decoded texture may have: 2^28, a
/// 16384 × 16384 image, 1 GiB as RGBA8.
constexpr uint64_t MAX_TEXTURE_PIXELS = uint64_t(1) << 28;

/// Empty when \p width × \p height is within MAX_TEXTURE_PIXELS, else the
/// reason: "image of <w> x <h> pixels exceeds the limit of 268435456 pixels".
/// Computed in 64 bits, so no product overflows.
std::string describeExcessTextureSize(uint64_t width, uint64_t height);

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREPIXELLIMIT_H
