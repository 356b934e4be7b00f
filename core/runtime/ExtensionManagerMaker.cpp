//===- core/runtime/ExtensionManagerMaker.cpp - The manager of a start-up -===//
#include "core/runtime/Runtime.h"

#include "util/RuntimeErrorST.h"
#include "vrdx/ExtensionManager.h"

namespace vrd {

std::unique_ptr<vrdx::ExtensionManager> makeExtensionManager() {
  throw util::RuntimeErrorST("not implemented: the extension manager");
}

} // namespace vrd
