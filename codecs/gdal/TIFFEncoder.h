//===- codecs/gdal/TIFFEncoder.h - Textures written as TIFF files ===//
#ifndef VRD_CODECS_GDAL_TIFFENCODER_H
#define VRD_CODECS_GDAL_TIFFENCODER_H

#include "codecs/gdal/GDALEncoder.h"

namespace GDAL {

/// Writes each texture as a TIFF file with its georeferencing; a TIFF source
/// that would come out unchanged is written as it is.
class TIFFEncoder : public GDALEncoder {
public:
  /// The encoder's row in the codecs plug-in's factory table.
  static constexpr int POSITION = 11;

  TIFFEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~TIFFEncoder() override;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
  bool canWriteSourceUnchanged(const vrdx::Texture& texture) const override;
};

} // namespace GDAL

#endif // VRD_CODECS_GDAL_TIFFENCODER_H
