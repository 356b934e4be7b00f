//===- util/SimpleTexture.h - A texture storage object in memory ----------===//
#ifndef UTIL_SIMPLETEXTURE_H
#define UTIL_SIMPLETEXTURE_H

#include "util/Texture.h"
#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace util {

/// A storage object that owns its header and pixels. It is valid when its
/// name is not empty and it has a pixel buffer.
class VRD_API SimpleTexture final : public Texture {
public:
  /// The empty texture: no name, not valid, neither header nor pixels.
  SimpleTexture();

  /// A texture over \p pixels (width × height × bytes per pixel bytes,
  /// allocated with new[]) with a default header stamped with the size, the
  /// format and the MD5 digest of the pixels. Owns \p pixels from entry on, so
  /// a throw frees them. Throws std::invalid_argument "invalid pixel format"
  /// for a format outside 1-5 and "invalid texture size" for a byte count
  /// above 0xFFFFFFFF or a null buffer with a non-zero count, both before any
  /// digest.
  SimpleTexture(const std::wstring& name, uint32_t width, uint32_t height, int32_t format, uint8_t* pixels);

  /// The same with a caller's header (1208 bytes, new[]); the byte count
  /// comes from its width, height and format, and the digest is written into
  /// it. Owns both buffers from entry on.
  SimpleTexture(const std::wstring& name, uint8_t* header, uint8_t* pixels);

  /// The same as the constructor above, with the buffers already owned.
  SimpleTexture(const std::wstring& name, std::unique_ptr<uint8_t[]> header, std::unique_ptr<uint8_t[]> pixels);

  ~SimpleTexture() override;

  /// The same pixel block on every call; empty for the empty texture.
  std::shared_ptr<const Datablock> getData() const override;

private:
  SimpleTexture(const std::wstring& name, std::unique_ptr<uint8_t[]> pixels, uint32_t width, uint32_t height,
                int32_t format);
  static std::unique_ptr<uint8_t[]> stampedHeader(uint32_t width, uint32_t height, int32_t format);

  std::shared_ptr<Datablock> mPixels;
};

} // namespace util

#endif // UTIL_SIMPLETEXTURE_H
