//===- util/AtlasPlacement.h - One texture region placed in an atlas ------===//
#ifndef UTIL_ATLASPLACEMENT_H
#define UTIL_ATLASPLACEMENT_H

#include <cstdint>
#include <memory>

namespace util {

class Texture;

/// Where part of a texture went: the atlas, the first pixel of the region in
/// it (border excluded) and the box of the copied part in the source's uv
/// space (the third axis always 0).
struct AtlasPlacement {
  /// Empty until the atlas texture exists.
  std::shared_ptr<const Texture> atlasTexture;
  int32_t x = 0;
  int32_t y = 0;
  double minU = 0, minV = 0, minW = 0;
  double maxU = 0, maxV = 0, maxW = 0;
};

} // namespace util

#endif // UTIL_ATLASPLACEMENT_H
