//===- vrdx/EncodeOptionsValidator.h - Corrects an encoder's options ------===//
#ifndef VRDX_ENCODEOPTIONSVALIDATOR_H
#define VRDX_ENCODEOPTIONSVALIDATOR_H

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Export.h"
#include "vrdx/OptionStates.h"
#include "vrdx/VRDUtils.h"

#include <memory>

namespace vrdx {

/// Implemented by an encoder's plug-in to correct option values and to set
/// option states; the encoder's description calls it. Whether it may be
/// called from several threads at once is the implementation's concern.
class VRD_API EncodeOptionsValidator {
public:
  virtual ~EncodeOptionsValidator();
  /// \p options holds the merged option values (read only); \p optionsBuilder
  /// holds the same values and receives corrected ones; \p states receives
  /// the option states. Exceptions are turned into the caller's status.
  virtual void validate(const VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                        VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                        std::shared_ptr<OptionStates>& states) = 0;

protected:
  EncodeOptionsValidator() = default;
  EncodeOptionsValidator(const EncodeOptionsValidator&) = default;
  EncodeOptionsValidator& operator=(const EncodeOptionsValidator&) = default;
};

} // namespace vrdx

#endif // VRDX_ENCODEOPTIONSVALIDATOR_H
