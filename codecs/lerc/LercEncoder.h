//===- codecs/lerc/LercEncoder.h - Textures written as LERC blobs ---------===//
#ifndef VRD_CODECS_LERC_LERCENCODER_H
#define VRD_CODECS_LERC_LERCENCODER_H

#include "vrdx/TextureEncoder.h"

#include <memory>
#include <string>
#include <vector>

namespace lerc {

/// Writes each texture it is given as one LERC1 or LERC2 output.
class LercEncoder : public vrdx::TextureEncoder {
public:
  LercEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~LercEncoder() override;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
};

} // namespace lerc

#endif // VRD_CODECS_LERC_LERCENCODER_H
