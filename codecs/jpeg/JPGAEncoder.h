//===- codecs/jpeg/JPGAEncoder.h - RGBA textures as JPGA blobs ------------===//
//
// JPEG has no alpha channel. A JPGA blob carries an RGBA texture as the
// JPEG of its colour channels, then its alpha plane compressed by zlib
// (level 9), then the JPEG's byte count as four little-endian bytes, so
// that a reader holding the whole blob can split it. Alpha plane row i
// belongs to JPEG scanline i, so it follows "textureFlipH" as well.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_JPEG_JPGAENCODER_H
#define VRD_CODECS_JPEG_JPGAENCODER_H

#include "vrdx/TextureEncoder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrdx {
class Texture;
}

namespace jpeg {

/// Writes RGBA8 textures as JPGA blobs and every other texture as the JPEG
/// encoder's plain JPEG (under the JPEG encoder's id).
class JPGAEncoder : public vrdx::TextureEncoder {
public:
  /// The encoder's row in the codecs plug-in's factory table.
  static constexpr int POSITION = 21;

  JPGAEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~JPGAEncoder() override;

  /// Each content must be a valid texture (vrdx::StatusException 30 stops at
  /// the first that is not).
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;

private:
  void encodeBlob(const vrdx::Texture& texture, const std::shared_ptr<vrdx::Texture>& shared);
};

/// The alpha bytes of an RGBA8 texture, rows bottom first when \p flip.
std::vector<uint8_t> extractAlphaPlane(const vrdx::Texture& texture, bool flip);

/// One zlib stream of \p plane at level 9. Throws std::runtime_error when
/// zlib fails (it only does when memory runs out).
std::vector<uint8_t> compressAlphaPlane(const std::vector<uint8_t>& plane);

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPGAENCODER_H
