//===- codecs/vob/VOBOptionsValidator.h - Corrected VOB encoder options ---===//
#ifndef VRD_CODECS_VOB_VOBOPTIONSVALIDATOR_H
#define VRD_CODECS_VOB_VOBOPTIONSVALIDATOR_H

#include "codecs/vob/VOBNamePreparator.h"

#include "vrdx/EncodeOptionsValidator.h"

#include <memory>

namespace vob {

/// Writes the VOB encoder's options as the encoder reads them (choices by
/// their canonical names, clamped precisions and atlas size, a legal base
/// name) and enables or disables the options the others govern. Never
/// hides an option, never logs and never fails.
class VOBOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  VOBNamePreparator mNamePreparator;
};

} // namespace vob

#endif // VRD_CODECS_VOB_VOBOPTIONSVALIDATOR_H
