//===- core/encoders/AttributeEvalEncoder.h - Evaluated rule attributes ---===//
#ifndef VRD_CORE_ENCODERS_ATTRIBUTEEVALENCODER_H
#define VRD_CORE_ENCODERS_ATTRIBUTEEVALENCODER_H

#include "core/encoders/CoreEncoderBase.h"

namespace vrdx {

/// Hands the values that the rules evaluate for the rule attributes of each
/// initial shape to the callbacks' attribute methods, in the attribute
/// store's order. Only the initial shape itself (shapeId 0) is supported.
class AttributeEvalEncoder final : public CoreEncoderBase {
public:
  using CoreEncoderBase::CoreEncoderBase;
  vrd::ContentType getContentType() const override { return vrd::CT_ATTRIBUTE; }
  void init(GenerateContext& context) override;
  void encode(GenerateContext& context, size_t initialShapeIndex) override;
  void finish(GenerateContext& context) override;
  using Encoder::encode;

private:
  void encodeAttributes(GenerateContext& context, size_t initialShapeIndex) const;

  /// The option "shapeId", read by init.
  int32_t mShapeId = 0;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_ATTRIBUTEEVALENCODER_H
