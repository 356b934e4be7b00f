//===- codecs/jpeg/JPGEncoder.h - Textures written as JPEG files ----------===//
#ifndef VRD_CODECS_JPEG_JPGENCODER_H
#define VRD_CODECS_JPEG_JPGENCODER_H

#include "codecs/gdal/GDALEncoder.h"

namespace jpeg {

/// Writes each texture as a JPEG file or data URI. A texture decoded from a
/// JPEG file is written from the file's own bytes when that needs no second
/// lossy compression.
class JPGEncoder : public GDAL::GDALEncoder {
public:
  /// The encoder's row in the codecs plug-in's factory table.
  static constexpr int POSITION = 9;

  JPGEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~JPGEncoder() override;

  /// Each content must be a valid texture (vrdx::StatusException 30 stops at
  /// the first that is not).
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
  /// Never: the JPEG source pass-through decides for itself.
  bool canWriteSourceUnchanged(const vrdx::Texture& texture) const override;

private:
  void encodeAndWriteJPEG(const vrdx::Texture& texture);
};

} // namespace jpeg

#endif // VRD_CODECS_JPEG_JPGENCODER_H
