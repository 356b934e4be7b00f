//===- core/vrdx/ExtensionManager.cpp - vrdx::ExtensionManager ------------===//
#include "vrdx/ExtensionManager.h"

#include "core/vrdx/ExtensionManagerInstance.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <atomic>

namespace vrdx {

namespace {

std::atomic<ExtensionManager*> currentManager{nullptr};

} // namespace

// Key function: the one vtable and type_info live in the core.
ExtensionManager::~ExtensionManager() = default;

ExtensionManager& ExtensionManager::instance() {
  ExtensionManager* manager = currentManager.load(std::memory_order_acquire);
  // A null reference would crash later and far away; fail where the misuse is.
  if (manager == nullptr)
    throw StatusException(vrd::STATUS_NOT_INITIALIZED);
  return *manager;
}

void ExtensionManager::setInstance(ExtensionManager* manager) {
  currentManager.store(manager, std::memory_order_release);
}

void withdrawExtensionManagerInstance(const ExtensionManager* manager) {
  ExtensionManager* expected = const_cast<ExtensionManager*>(manager);
  currentManager.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

} // namespace vrdx
