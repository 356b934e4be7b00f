//===- codecs/dxt/DxtEncoder.h - Textures written as DDS files ------------===//
#ifndef VRD_CODECS_DXT_DXTENCODER_H
#define VRD_CODECS_DXT_DXTENCODER_H

#include "vrdx/TextureEncoder.h"

#include <memory>
#include <string>
#include <vector>

namespace dxt {

/// Writes each texture it is given as one DDS file (DXT3 with the full
/// mipmap chain), all under the "textureName" option.
class DxtEncoder : public vrdx::TextureEncoder {
public:
  DxtEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~DxtEncoder() override;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
};

} // namespace dxt

#endif // VRD_CODECS_DXT_DXTENCODER_H
