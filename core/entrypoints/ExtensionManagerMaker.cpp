//===- core/runtime/ExtensionManagerMaker.cpp - The manager of a start-up -===//
#include "core/runtime/Runtime.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/runtime/BuiltinFactories.h"

namespace vrd {

std::unique_ptr<vrdx::ExtensionManager> makeExtensionManager() {
  return std::make_unique<vrdx::ExtensionManagerImpl>(vrdx::registerBuiltinFactories);
}

} // namespace vrd
