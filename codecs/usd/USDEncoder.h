//===- codecs/usd/USDEncoder.h - Generated models as layered USD scenes ---===//
//
// One run per generate call: init makes the run state, encode collects the
// leaves of one initial shape and writes its prim, prototypes and instances
// into the layer it is mapped to, finish composes the root stage from the
// layers and delivers every file. Prototypes and materials are shared by
// every initial shape of the run.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDENCODER_H
#define VRD_CODECS_USD_USDENCODER_H

#include "codecs/common/EncoderBase.h"

#include "vrdx/EncodePreparator.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class InitialShape;
} // namespace vrd

namespace usd {

class USDEncoderState;

/// The prim of \p initialShape with its metadata under its layer's root,
/// and its fetched \p instances with their prototypes.
void writeInitialShape(USDEncoderState& state, const vrd::InitialShape& initialShape, size_t initialShapeIndex,
                       const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances);
/// The root stage over the layers, then every file saved and delivered.
void finishRun(USDEncoderState& state, const vrd::AttributeMap& options);

/// The USD encoder; the description's attribute lists come from its base.
class USDEncoder : public common::EncoderBase<USDEncoder> {
public:
  USDEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~USDEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  /// A failure while collecting the leaves is met by "errorFallback" (the
  /// initial shape's own geometry stands in unless it is false); a failure
  /// while writing always leaves.
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  /// The run state between init and finish; null outside.
  USDEncoderState* getState() const { return mState.get(); }

private:
  bool errorFallback() const;

  std::unique_ptr<USDEncoderState> mState;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDENCODER_H
