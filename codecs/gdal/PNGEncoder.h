//===- codecs/gdal/PNGEncoder.h - Textures written as PNG files ===//
#ifndef VRD_CODECS_GDAL_PNGENCODER_H
#define VRD_CODECS_GDAL_PNGENCODER_H

#include "codecs/gdal/GDALEncoder.h"

namespace GDAL {

/// Writes each texture as a PNG file; a PNG source that would come out
/// unchanged is written as it is.
class PNGEncoder : public GDALEncoder {
public:
  /// The encoder's row in the codecs plug-in's factory table.
  static constexpr int POSITION = 10;

  PNGEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~PNGEncoder() override;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
  bool canWriteSourceUnchanged(const vrdx::Texture& texture) const override;
};

} // namespace GDAL

#endif // VRD_CODECS_GDAL_PNGENCODER_H
