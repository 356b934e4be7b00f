//===- core/encoders/SRLReportEncoder.h - Report values to the host -------===//
#ifndef VRD_CORE_ENCODERS_SRLREPORTENCODER_H
#define VRD_CORE_ENCODERS_SRLREPORTENCODER_H

#include "core/encoders/CoreEncoderBase.h"

namespace vrdx {

/// Hands the report values of the tree's shapes to the callbacks, by
/// ascending shape id: per shape the bool, then the float, then the string
/// reports.
class SRLReportEncoder final : public CoreEncoderBase {
public:
  using CoreEncoderBase::CoreEncoderBase;
  vrd::ContentType getContentType() const override { return vrd::CT_SRLREPORT; }
  void init(GenerateContext& context) override;
  void encode(GenerateContext& context, size_t initialShapeIndex) override;
  void finish(GenerateContext& context) override;
  using Encoder::encode;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_SRLREPORTENCODER_H
