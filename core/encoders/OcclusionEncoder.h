//===- core/encoders/OcclusionEncoder.h - Shape trees to occluders --------===//
#ifndef VRD_CORE_ENCODERS_OCCLUSIONENCODER_H
#define VRD_CORE_ENCODERS_OCCLUSIONENCODER_H

#include "core/encoders/CoreEncoderBase.h"
#include "core/generation/OcclusionHandleSource.h"

#include <cstdint>
#include <vector>

namespace vrdx {

/// Turns the shape tree of each initial shape into one entry of the occlusion
/// set that the generate call fills, and keeps the entry's handle per initial
/// shape (0 where none was made) for vrd::generateOccluders.
class OcclusionEncoder final : public CoreEncoderBase, public OcclusionHandleSource {
public:
  using CoreEncoderBase::CoreEncoderBase;
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }
  void init(GenerateContext& context) override;
  void encode(GenerateContext& context, size_t initialShapeIndex) override;
  void finish(GenerateContext& context) override;
  using Encoder::encode;

  const std::vector<uint64_t>& getOcclusionHandles() const override { return mHandles; }

private:
  std::vector<uint64_t> mHandles;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_OCCLUSIONENCODER_H
