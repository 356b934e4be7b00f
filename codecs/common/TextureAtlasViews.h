//===- codecs/common/TextureAtlasViews.h - Pixel sources of atlas regions -===//
#ifndef VRD_CODECS_COMMON_TEXTUREATLASVIEWS_H
#define VRD_CODECS_COMMON_TEXTUREATLASVIEWS_H

#include "vrdx/Texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {
class Material;
}

namespace common {
namespace TextureAtlas {

/// The four images of an atlas, always handled in this order.
enum AtlasChannel : uint32_t { DIFFUSE_OPACITY = 0, ROUGHNESS_METALLIC = 1, EMISSIVE = 2, NORMAL = 3 };
constexpr size_t CHANNEL_COUNT = 4;

/// The pixels of one atlas channel of one region: a texture, a constant
/// stand-in for a missing one, a combination of several, or a cut of another
/// view. Immutable after construction (a combined texture is made once, on
/// first use); one thread at a time.
class ITextureView {
public:
  virtual ~ITextureView();
  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
  /// For reports: the texture's URI path, "<DEFAULT>" for a constant view.
  virtual std::wstring name() const = 0;
  /// Byte \p channel of pixel (x, y); \p channel is below the format's
  /// bytes per pixel.
  virtual uint8_t pixel(uint32_t x, uint32_t y, uint8_t channel) const = 0;
  /// The whole view as a texture (rendered pixel by pixel unless a view
  /// holds one already).
  virtual std::shared_ptr<vrdx::Texture> getTexture() const;
  /// RGB8 or RGBA8.
  virtual vrdx::Texture::PixelFormat format() const = 0;
  /// True for a constant stand-in (no texture behind it).
  virtual bool isDefault() const = 0;
  /// Which part of the material's full texture the view shows: full width /
  /// shown width, first shown column / full width (rows likewise).
  virtual double scaleU() const;
  virtual double scaleV() const;
  virtual double offsetU() const;
  virtual double offsetV() const;
};

using TextureViewPtr = std::shared_ptr<ITextureView>;
using MaterialViews = std::array<TextureViewPtr, CHANNEL_COUNT>;

/// One view per channel for \p material: diffuse with opacity, then
/// occlusion-roughness-metallic and emissive (constants unless the shader is
/// the PBR shader), then the normal map.
MaterialViews createMaterialViews(const std::shared_ptr<vrdx::Material>& material);

/// A view over the columns [x0, x1) and rows [y0, y1) of \p inner.
TextureViewPtr createCutView(const TextureViewPtr& inner, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1);

/// A view of \p texture as it is (RGB8 or RGBA8).
TextureViewPtr createIdentityView(const std::shared_ptr<vrdx::Texture>& texture);

} // namespace TextureAtlas
} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREATLASVIEWS_H
