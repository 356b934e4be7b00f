//===- codecs/lerc/LercDecoder.h - LERC blobs read as float textures ------===//
#ifndef VRD_CODECS_LERC_LERCDECODER_H
#define VRD_CODECS_LERC_LERCDECODER_H

#include "vrdx/TextureDecoder.h"

namespace lerc {

/// Reads a LERC1 or LERC2 blob (any element type but unsigned 16-bit) as a
/// FLOAT32 texture of its first band; invalid pixels are the quiet NaN.
/// Rows are reversed unless the URI's "flipH" query is "false".
class LercDecoder : public vrdx::TextureDecoder {
public:
  ~LercDecoder() override;
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace lerc

#endif // VRD_CODECS_LERC_LERCDECODER_H
