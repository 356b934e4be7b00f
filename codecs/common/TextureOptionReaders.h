//===- codecs/common/TextureOptionReaders.h - Image encoders' options at encode time ===//
//
// Every reader treats a missing key and a value of another type alike: the
// option is unset and the reader answers its fallback.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_TEXTUREOPTIONREADERS_H
#define VRD_CODECS_COMMON_TEXTUREOPTIONREADERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace vrd {
class AttributeMap;
}

namespace common {

/// textureName, else \p fallback.
std::wstring readTextureName(const vrd::AttributeMap& options, const std::wstring& fallback);
/// textureMaxDimension, else 0 (no limit).
int32_t readTextureMaxDimension(const vrd::AttributeMap& options);
/// textureScalingFactor clamped to [0.1, 1], else 1.
double readTextureScalingFactor(const vrd::AttributeMap& options);
/// textureFixedDimensions as (width, height) when it holds exactly two
/// entries that are both above 0, else nothing.
std::optional<std::pair<int32_t, int32_t>> readTextureFixedDimensions(const vrd::AttributeMap& options);
/// textureBase64, else false.
bool readTextureBase64(const vrd::AttributeMap& options);
/// textureFlipH, else false.
bool readTextureFlipH(const vrd::AttributeMap& options);
/// textureQuality clamped to [0.1, 1], else 1.
double readTextureQuality(const vrd::AttributeMap& options);
/// The JPEG quality: the read textureQuality × 100, truncated (10 to 100).
int readJPEGQuality(const vrd::AttributeMap& options);
/// forceJFIFHeaders, else false.
bool readForceJFIFHeaders(const vrd::AttributeMap& options);
/// textureCompression clamped to [1, 9], else 6.
int readTextureCompression(const vrd::AttributeMap& options);

} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREOPTIONREADERS_H
