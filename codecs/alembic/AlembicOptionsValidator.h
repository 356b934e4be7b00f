//===- codecs/alembic/AlembicOptionsValidator.h - Repaired encoder options -===//
#ifndef VRD_CODECS_ALEMBIC_ALEMBICOPTIONSVALIDATOR_H
#define VRD_CODECS_ALEMBIC_ALEMBICOPTIONSVALIDATOR_H

#include "vrdx/EncodeOptionsValidator.h"

#include <memory>

namespace alembic {

/// Clamps "cellSize" and "maxAtlasDim", maps unknown enumerant values of
/// "localOffset", "facesWithHoles" and "existingFiles" to their fallbacks,
/// and sets the states of "facesWithHoles", "maxAtlasDim" and
/// "atlasAddWrapBorder". Keeps no state.
class AlembicOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ALEMBICOPTIONSVALIDATOR_H
