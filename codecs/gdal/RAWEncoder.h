//===- codecs/gdal/RAWEncoder.h - Textures written as raw pixel blobs ===//
#ifndef VRD_CODECS_GDAL_RAWENCODER_H
#define VRD_CODECS_GDAL_RAWENCODER_H

#include "codecs/gdal/GDALEncoder.h"

namespace GDAL {

/// Writes each texture as a raw pixel blob without header (rows of
/// interleaved channels in the texture's own sample type), always encoded.
class RAWEncoder : public GDALEncoder {
public:
  /// The encoder's row in the codecs plug-in's factory table.
  static constexpr int POSITION = 12;

  RAWEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~RAWEncoder() override;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
  bool canWriteSourceUnchanged(const vrdx::Texture& texture) const override;
};

} // namespace GDAL

#endif // VRD_CODECS_GDAL_RAWENCODER_H
