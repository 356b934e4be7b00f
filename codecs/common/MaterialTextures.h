//===- codecs/common/MaterialTextures.h - Textures of a material -----------===//
#ifndef VRD_CODECS_COMMON_MATERIALTEXTURES_H
#define VRD_CODECS_COMMON_MATERIALTEXTURES_H

#include "vrdx/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrdx {
class Material;
class URI;
} // namespace vrdx

namespace common {

using TextureVector = std::vector<std::shared_ptr<vrdx::Texture>>;

/// Visits the valid textures of a material's texture slots in a fixed order
/// (bump, diffuse, normal, opacity, specular, emissive, occlusion, roughness,
/// metallic), each slot's array in its order. After a successful next(), the
/// kind, the index in the slot's array (invalid textures count too) and the
/// texture describe the one found.
class MaterialTextureEnumerator {
public:
  enum TextureKind : int {
    BUMP = 0,
    DIFFUSE = 1,
    NORMAL = 2,
    OPACITY = 3,
    SPECULAR = 4,
    EMISSIVE = 5,
    OCCLUSION = 6,
    ROUGHNESS = 7,
    METALLIC = 8,
  };

  /// \p mask selects the kinds by bit 1 << kind; -1 selects all. The caller
  /// keeps \p material alive while enumerating.
  MaterialTextureEnumerator(const std::shared_ptr<vrdx::Material>& material, int mask);
  virtual ~MaterialTextureEnumerator();

  /// Steps to the next valid texture; false at the end and ever after.
  bool next();

  int getKind() const { return mKind; }
  int getIndex() const { return mIndex; }
  const std::shared_ptr<vrdx::Texture>& getTexture() const { return *mPosition; }

private:
  bool scanToValid();

  const std::shared_ptr<vrdx::Material>& mMaterial;
  int mKind = -1;
  int mMask;
  int mIndex = 0;
  TextureVector::const_iterator mPosition;
  TextureVector::const_iterator mEnd;
  bool mFinished = false;
};

/// The texture-coordinate set of a slot's texture: bump 1, diffuse 0 (its
/// second texture, the dirt map, 2), normal 5, opacity 4, specular 3,
/// emissive 6, occlusion 7, roughness 8, metallic 9; 0 for any other kind.
int getUVSetIndex(int kind, size_t index);

/// Whether any texture of the array is present and valid.
bool hasValidTexture(const TextureVector& textures);

/// The value of "opacitymap.mode" in a material's rule-language form, if the
/// material sets it.
std::optional<std::wstring> findOpacityMapModeString(const vrdx::Material& material);
/// The same over a ready form (key, value, key, value, ...).
std::optional<std::wstring> findOpacityMapModeString(const std::vector<std::wstring>& srlStrings);

/// "blend", "mask" or "opaque": blend below an opacity of 0.98, mask when the
/// mode says so, for the mode "blend" what the first valid opacity texture
/// shows, opaque otherwise.
std::wstring getOpacityMapMode(const vrdx::Material& material);

/// "blend" when at least 2 % of the pixels are partly transparent, else
/// "mask" when at least 2 % are not opaque, else "opaque".
std::wstring getOpacityMapModeFromTexture(const vrdx::Texture& texture);

namespace material {
/// The opacity in [0, 1] of the pixel at a byte offset: the grey value, red,
/// alpha, or a float stretched over the buffer's range. \p pixelCount is not
/// needed by any format; the buffer size bounds the float range scan.
std::function<float(uint64_t)> createTextureBufferAccessor(const uint8_t* buffer, uint64_t bufferSize,
                                                           uint64_t pixelCount, vrdx::Texture::PixelFormat format);
/// The value in [0, 1] of one channel of the pixel at a byte offset: RGB8
/// and RGBA8 the byte of \p channel, GREY8 and GREY16 their grey value
/// (channel ignored), FLOAT32 as above, any other format 0. Both forms read
/// a constant float map, and NaN samples, as 0. Throws
/// std::invalid_argument for an RGB8 or RGBA8 channel outside the pixel.
std::function<float(uint64_t)> createTextureBufferAccessor(const uint8_t* buffer, uint64_t bufferSize, int channel,
                                                           vrdx::Texture::PixelFormat format);
} // namespace material

/// Whether a texture asks to be flipped on reading: false only when the
/// URI's "flipH" query value is exactly "false" (absent means flip).
bool isFlipHRequested(const std::shared_ptr<vrdx::URI>& uri);

} // namespace common

#endif // VRD_CODECS_COMMON_MATERIALTEXTURES_H
