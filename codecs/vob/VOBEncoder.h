//===- codecs/vob/VOBEncoder.h - The VOB geometry encoder -----------------===//
#ifndef VRD_CODECS_VOB_VOBENCODER_H
#define VRD_CODECS_VOB_VOBENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <string>

namespace vob {

/// Writes the generated models as ".vob" files of the plug-in's export
/// layer. The encoder base keeps its description and checks the initial
/// shapes' attributes (it declares none). Not implemented yet: init, encode
/// and finish throw status 1.
class VOBEncoder : public common::EncoderBase<VOBEncoder> {
public:
  VOBEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~VOBEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBENCODER_H
