//===- codecs/unreal/UnrealOptionsValidator.h - Repaired option sets ------===//
#ifndef VRD_CODECS_UNREAL_UNREALOPTIONSVALIDATOR_H
#define VRD_CODECS_UNREAL_UNREALOPTIONSVALIDATOR_H

#include "vrdx/EncodeOptionsValidator.h"

#include <memory>

namespace unreal {

/// Repairs option combinations the Unreal encoder cannot honour and marks the
/// options the others rule out as disabled: a legal "baseName" (kind-5 rule,
/// without the extension; "default_name" when absent); Twinmotion
/// compatibility forces instanced meshes and the base materials and rules
/// out atlases, metadata, levels of detail and scenarios; global merging
/// rules out metadata; any merging but per initial shape rules out levels of
/// detail and scenarios; the base materials rule out atlases. Holds no
/// state: one object serves every thread. Never fails.
class UnrealOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALOPTIONSVALIDATOR_H
