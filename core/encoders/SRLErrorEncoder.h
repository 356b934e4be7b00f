//===- core/encoders/SRLErrorEncoder.h - Rule and asset errors to host ----===//
#ifndef VRD_CORE_ENCODERS_SRLERRORENCODER_H
#define VRD_CORE_ENCODERS_SRLERRORENCODER_H

#include "core/encoders/CoreEncoderBase.h"

namespace vrdx {

/// Hands the rule errors and asset errors of every initial shape to the
/// callbacks: the initial shape's own records, then the asset errors, then
/// the records of the tree's shapes by ascending id.
class SRLErrorEncoder final : public CoreEncoderBase {
public:
  using CoreEncoderBase::CoreEncoderBase;
  vrd::ContentType getContentType() const override { return vrd::CT_SRLERROR; }
  void init(GenerateContext& context) override;
  void encode(GenerateContext& context, size_t initialShapeIndex) override;
  void finish(GenerateContext& context) override;
  using Encoder::encode;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_SRLERRORENCODER_H
