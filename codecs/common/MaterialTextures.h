//===- codecs/common/MaterialTextures.h - Textures of a material -----------===//
#ifndef VRD_CODECS_COMMON_MATERIALTEXTURES_H
#define VRD_CODECS_COMMON_MATERIALTEXTURES_H

#include <memory>

namespace vrdx {
class URI;
}

namespace common {

/// Whether a texture asks to be flipped on reading: false only when the
/// URI's "flipH" query value is exactly "false" (absent means flip).
bool isFlipHRequested(const std::shared_ptr<vrdx::URI>& uri);

} // namespace common

#endif // VRD_CODECS_COMMON_MATERIALTEXTURES_H
