//===- vrdx/TextureBuilder.h - Makes textures from pixel buffers ----------===//
#ifndef VRDX_TEXTUREBUILDER_H
#define VRDX_TEXTUREBUILDER_H

#include "vrd/Export.h"
#include "vrdx/AttributableSetter.h"
#include "vrdx/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class URI;

/// Makes textures. Metadata set on the builder applies to every texture it
/// creates until createTextureAndReset. Used by one thread at a time.
///
/// Only setString ("unit", "projectionRef") and setFloatArray ("offset",
/// "scale", "noDataValue", "geoTransform") accept keys; every other key and
/// setter throws StatusException 25 and leaves the builder unchanged.
class VRD_API TextureBuilder : public AttributableSetter {
public:
  TextureBuilder();
  ~TextureBuilder() override;
  TextureBuilder(const TextureBuilder&) = delete;
  TextureBuilder& operator=(const TextureBuilder&) = delete;

  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  void setFloat(const std::wstring& key, double value) override;
  /// Stores \p value as UTF-8 (invalid code points dropped), cut to 31 bytes
  /// for "unit" and 1023 for "projectionRef"; the rest of the field is zeros.
  void setString(const std::wstring& key, const std::wstring& value) override;
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  /// Replaces the field's leading values; at most 3 values are taken (6 for
  /// "geoTransform"), later ones are ignored.
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  void setBlindData(const std::wstring& key, void* value) override;

  /// A texture over \p buffer (width × height × bytes per pixel bytes,
  /// allocated with new[]), which the texture owns from this call on, also
  /// when the call throws. Throws std::invalid_argument "texture URI must be
  /// given" for an empty \p uri, "invalid pixel format" for an unknown format
  /// and "invalid texture size" for a byte count above 0xFFFFFFFF or a null
  /// buffer with a non-zero count.
  std::shared_ptr<Texture> createTexture(const std::shared_ptr<URI>& uri, uint32_t width, uint32_t height,
                                         const Texture::PixelFormat& format, uint8_t* buffer);
  /// The same; afterwards the builder holds the default metadata again.
  std::shared_ptr<Texture> createTextureAndReset(const std::shared_ptr<URI>& uri, uint32_t width, uint32_t height,
                                                 const Texture::PixelFormat& format, uint8_t* buffer);

private:
  std::shared_ptr<Texture> create(const std::shared_ptr<URI>& uri, uint32_t width, uint32_t height,
                                  Texture::PixelFormat format, uint8_t* buffer, bool reset);

  std::unique_ptr<uint8_t[]> mHeader;
};

} // namespace vrdx

#endif // VRDX_TEXTUREBUILDER_H
