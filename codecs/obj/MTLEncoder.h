//===- codecs/obj/MTLEncoder.h - Materials as a Wavefront MTL library -----===//
#ifndef VRD_CODECS_OBJ_MTLENCODER_H
#define VRD_CODECS_OBJ_MTLENCODER_H

#include "codecs/common/EncoderBase.h"

#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}

/// Writes a list of materials as one MTL library and exports their
/// textures. Its work is the encode call for contents, which the OBJ encoder
/// makes at the end of its run; through a generate call it writes nothing.
class MTLEncoder : public common::EncoderBase<MTLEncoder> {
public:
  MTLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~MTLEncoder() override;

  void init(vrdx::GenerateContext& /*context*/) override {}
  using vrdx::Encoder::encode;
  void encode(const std::vector<std::shared_ptr<vrdx::Content>>& contents) override;
  void finish(vrdx::GenerateContext& /*context*/) override {}
};

#endif // VRD_CODECS_OBJ_MTLENCODER_H
