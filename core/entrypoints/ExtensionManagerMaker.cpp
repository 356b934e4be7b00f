//===- core/entrypoints/ExtensionManagerMaker.cpp - The manager of a start-up ===//
#include "core/entrypoints/Runtime.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "core/entrypoints/BuiltinFactories.h"

namespace vrd {

std::unique_ptr<vrdx::ExtensionManager> makeExtensionManager() {
  return std::make_unique<vrdx::ExtensionManagerImpl>(vrdx::registerBuiltinFactories);
}

} // namespace vrd
