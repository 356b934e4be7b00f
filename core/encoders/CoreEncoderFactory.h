//===- core/encoders/CoreEncoderFactory.h - Factories of core encoders ----===//
#ifndef VRD_CORE_ENCODERS_COREENCODERFACTORY_H
#define VRD_CORE_ENCODERS_COREENCODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/VRDUtils.h"

#include <functional>

namespace vrd {
class AttributeMapBuilder;
class EncoderInfo;
} // namespace vrd

namespace vrdx {

/// What tells the core encoders' descriptions apart.
struct CoreEncoderDescription {
  vrd::ContentType type;
  const wchar_t* id;
  const wchar_t* name;
  const wchar_t* description;
  /// The default of the option "name"; null for an encoder without text
  /// output.
  const wchar_t* outputName;
  /// Adds the encoder's further default options, after "errorHandling" and
  /// "name"; may be empty.
  std::function<void(const VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>&)> addFurtherOptions;
};

/// A new description of a core encoder: merit 1000, no file extensions,
/// icon, validator or initial-shape attributes; the default options
/// "errorHandling" (annotated "@Range" with its values), then "name", then
/// the further ones.
const vrd::EncoderInfo* makeCoreEncoderInfo(const CoreEncoderDescription& description);

/// A factory of the core encoder \p EncoderT: keeps the description and makes
/// encoders with its id.
template <typename EncoderT> class CoreEncoderFactoryBase : public EncoderFactory {
public:
  Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new EncoderT(getID(), options, callbacks);
  }

protected:
  explicit CoreEncoderFactoryBase(const CoreEncoderDescription& description)
      : EncoderFactory(makeCoreEncoderInfo(description)) {}
};

/// The factories of the five core encoders; each call makes a new factory,
/// owned by the caller (the extension manager).
EncoderFactory* createSRLPrintEncoderFactory();
EncoderFactory* createSRLErrorEncoderFactory();
EncoderFactory* createSRLReportEncoderFactory();
EncoderFactory* createAttributeEvalEncoderFactory();
EncoderFactory* createOcclusionEncoderFactory();

} // namespace vrdx

#endif // VRD_CORE_ENCODERS_COREENCODERFACTORY_H
