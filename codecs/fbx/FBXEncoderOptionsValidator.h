//===- codecs/fbx/FBXEncoderOptionsValidator.h - Corrected FBX encoder options ===//
#ifndef VRD_CODECS_FBX_FBXENCODEROPTIONSVALIDATOR_H
#define VRD_CODECS_FBX_FBXENCODEROPTIONSVALIDATOR_H

#include "codecs/fbx/FBXNamePreparator.h"

#include "vrdx/EncodeOptionsValidator.h"

#include <memory>

namespace fbx {

/// Writes the FBX encoder's options as the encoder reads them (choices by
/// their canonical names, clamped precisions and atlas size, a legal base
/// name) and disables the options that the others make meaningless. Never
/// logs and never fails.
class FBXEncoderOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  FBXNamePreparator mNamePreparator;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXENCODEROPTIONSVALIDATOR_H
