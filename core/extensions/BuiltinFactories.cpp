//===- core/extensions/BuiltinFactories.cpp - The core's own factories ----===//
#include "core/extensions/BuiltinFactories.h"

#include "core/encoders/CoreEncoderFactory.h"

#include "vrdx/ExtensionManager.h"

namespace vrdx {

void registerBuiltinFactories(ExtensionManager& manager) {
  // Registration order matters only when two factories share an id: the
  // later one replaces the earlier.
  manager.addFactory(createSRLPrintEncoderFactory());
  manager.addFactory(createSRLErrorEncoderFactory());
  manager.addFactory(createSRLReportEncoderFactory());
  manager.addFactory(createAttributeEvalEncoderFactory());
  manager.addFactory(createOcclusionEncoderFactory());
}

} // namespace vrdx
