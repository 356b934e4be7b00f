//===- codecs/citygml/CityGMLEncoderOptionsValidator.h - Corrected encoder options ===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODEROPTIONSVALIDATOR_H
#define VRD_CODECS_CITYGML_CITYGMLENCODEROPTIONSVALIDATOR_H

#include "vrdx/EncodeOptionsValidator.h"

#include <memory>

namespace citygml {

/// Writes back "baseName" legalized as a file name, "globalOffset" brought
/// to three values (when it has another count) and "vertexPrecision" within
/// 1e-10 to 1 (NaN becomes the default 0.001). Keeps no state.
class CityGMLEncoderOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODEROPTIONSVALIDATOR_H
