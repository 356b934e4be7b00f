//===- tests/codecs/common/AtlasTestMaterials.h - Materials for atlas tests =//
#ifndef VRD_TESTS_CODECS_COMMON_ATLASTESTMATERIALS_H
#define VRD_TESTS_CODECS_COMMON_ATLASTESTMATERIALS_H

#include "TestTextures.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A material made by \p fill on a fresh builder.
inline std::shared_ptr<vrdx::Material> makeMaterial(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
  vrdx::MaterialBuilder builder;
  fill(builder);
  return builder.createSharedAndReset();
}

/// Sets the texture array \p key to the single texture \p texture.
inline void setMap(vrdx::MaterialBuilder& builder, const std::wstring& key,
                   const std::shared_ptr<vrdx::Texture>& texture) {
  builder.setTextureArray(key, {texture}, {texture ? texture->getURI()->wstring() : std::wstring()});
}

/// A texture of \p width × \p height whose pixel (x, y) has the bytes of
/// \p pixelOf(x, y) (bytes per pixel of \p format).
inline std::shared_ptr<vrdx::Texture>
makePatternTexture(const std::wstring& uri, uint32_t width, uint32_t height, vrdx::Texture::PixelFormat format,
                   const std::function<std::vector<uint8_t>(uint32_t, uint32_t)>& pixelOf) {
  std::vector<uint8_t> bytes;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto p = pixelOf(x, y);
      bytes.insert(bytes.end(), p.begin(), p.end());
    }
  return makeTexture(uri, width, height, format, bytes);
}

/// Distinct RGB bytes per position (x and y below 256).
inline std::vector<uint8_t> coordinatePixel(uint32_t x, uint32_t y) {
  return {uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 3)};
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_ATLASTESTMATERIALS_H
