//===- core/extensions/BuiltinFactories.cpp - The core's own factories ----===//
#include "core/extensions/BuiltinFactories.h"

#include "vrdx/ExtensionManager.h"

namespace vrdx {

void registerBuiltinFactories(ExtensionManager& /*manager*/) {
  // The core's built-in extensions are added here, in their registration
  // order, as they are built.
}

} // namespace vrdx
