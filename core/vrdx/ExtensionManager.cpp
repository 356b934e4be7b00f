//===- core/vrdx/ExtensionManager.cpp - vrdx::ExtensionManager ------------===//
#include "vrdx/ExtensionManager.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
ExtensionManager::~ExtensionManager() = default;

} // namespace vrdx
