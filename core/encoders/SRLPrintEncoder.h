//===- core/encoders/SRLPrintEncoder.h - Print output to the host ---------===//
#ifndef VRD_CORE_ENCODERS_SRLPRINTENCODER_H
#define VRD_CORE_ENCODERS_SRLPRINTENCODER_H

#include "core/encoders/CoreEncoderBase.h"

namespace vrdx {

/// Hands the text that the rules printed to the callbacks: the initial shape's
/// own print output first, then that of the tree's shapes by ascending id.
class SRLPrintEncoder final : public CoreEncoderBase {
public:
  using CoreEncoderBase::CoreEncoderBase;
  vrd::ContentType getContentType() const override { return vrd::CT_SRLPRINT; }
  void init(GenerateContext& context) override;
  void encode(GenerateContext& context, size_t initialShapeIndex) override;
  void finish(GenerateContext& context) override;
  using Encoder::encode;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_SRLPRINTENCODER_H
