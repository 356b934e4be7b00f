#include "codecs/common/TexturePixelLimit.h"

namespace common {

std::string describeExcessTextureSize(uint64_t width, uint64_t height) {
  // Both factors fit in 32 bits where decoders take them from, but a caller
  // may pass larger ones: divide instead of multiplying.
  if (width == 0 || height <= MAX_TEXTURE_PIXELS / width)
    return std::string();
  return "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels exceeds the limit of " +
         std::to_string(MAX_TEXTURE_PIXELS) + " pixels";
}

} // namespace common
