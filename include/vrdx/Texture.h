//===- vrdx/Texture.h - An immutable image for extensions -----------------===//
#ifndef VRDX_TEXTURE_H
#define VRDX_TEXTURE_H

#include "vrd/Export.h"
#include "vrdx/Attributable.h"
#include "vrdx/ComparableContent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrdx {

class URI;

/// An immutable image: pixel format, size, pixel bytes (rows without padding,
/// in the order the producing decoder delivered them) and raster metadata under
/// eleven fixed keys. Shared between threads; made by TextureBuilder and the
/// texture decoders. Equality and order follow the identity of the storage
/// behind the texture, never its bytes.
///
/// A getter on a key it does not serve throws std::domain_error "unknown
/// <type> key '<key>'". The blind-data key "/core/MD5Hash" (not listed by
/// getKeys) answers the 16 MD5 digest bytes of the pixels.
class VRD_API Texture : public Attributable, public ComparableContent {
public:
  enum PixelFormat : int32_t { GREY8 = 1, GREY16 = 2, RGB8 = 3, RGBA8 = 4, FLOAT32 = 5 };

  static const std::wstring METADATA_KEY_WIDTH;         ///< "width"
  static const std::wstring METADATA_KEY_HEIGHT;        ///< "height"
  static const std::wstring METADATA_KEY_BYTESPERPIXEL; ///< "bytesPerPixel"
  static const std::wstring METADATA_KEY_DEPTH;         ///< "depth"
  static const std::wstring METADATA_KEY_FORMAT;        ///< "format"
  static const std::wstring METADATA_KEY_OFFSET;        ///< "offset"
  static const std::wstring METADATA_KEY_SCALE;         ///< "scale"
  static const std::wstring METADATA_KEY_NODATAVALUE;   ///< "noDataValue"
  static const std::wstring METADATA_KEY_GEOTRANSFORM;  ///< "geoTransform"
  static const std::wstring METADATA_KEY_UNIT;          ///< "unit"
  static const std::wstring METADATA_KEY_PROJECTIONREF; ///< "projectionRef"
  /// The largest finite double: a band without a no-data value.
  static const double METADATA_NODATAVALUE_NONE;

  /// 1, 2, 3, 4, 4. Throws std::invalid_argument "invalid pixel format" for
  /// any other value.
  static unsigned char getBytesPerPixel(PixelFormat format);
  /// 1, 1, 3, 4, 1 (FLOAT32 is one channel of four bytes). Throws
  /// std::invalid_argument "invalid pixel format" for any other value.
  static unsigned char getChannelCount(PixelFormat format);
  /// True for RGBA8 only. Throws StatusException 42 for an unknown value.
  static bool hasAlpha(PixelFormat format);
  /// The name ("GREY8" ... "FLOAT32") as std::wstring or std::string. Throws
  /// StatusException 42 for an unknown value.
  template <typename S> static S getFormatAsString(PixelFormat format);
  /// The format whose name equals \p name exactly (case-sensitively). Throws
  /// StatusException 42 when none does.
  static PixelFormat getFormatFromString(const wchar_t* name);

  ~Texture() override;

  /// A copy of the texture's URI pointer.
  virtual std::shared_ptr<URI> getURI() const = 0;
  /// Whether the URI is valid and the storage holds a texture. Size, format,
  /// metadata, digest and pixels are meaningful only when this is true.
  virtual bool isValid() const = 0;
  /// The first pixel byte; the bytes stay valid while the texture lives.
  virtual const uint8_t* getBuffer() const = 0;
  /// width × height × bytes per pixel.
  virtual size_t getBufferSize() const = 0;
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
  virtual PixelFormat getFormat() const = 0;
  /// Always empty.
  virtual const std::wstring& getLabel() const = 0;

protected:
  Texture() = default;
  Texture(const Texture&) = default;
  Texture& operator=(const Texture&) = default;
};

extern template VRD_API std::wstring Texture::getFormatAsString<std::wstring>(PixelFormat format);
extern template VRD_API std::string Texture::getFormatAsString<std::string>(PixelFormat format);

} // namespace vrdx

#endif // VRDX_TEXTURE_H
