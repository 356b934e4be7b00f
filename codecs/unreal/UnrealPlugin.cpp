//===- codecs/unreal/UnrealPlugin.cpp - The Unreal plug-in's four functions ===//
#include "codecs/unreal/UnrealPlugin.h"

#include "codecs/unreal/StandardError.h"
#include "codecs/unreal/UnrealEncoderFactory.h"

#include "vrdx/ExtensionManager.h"

#include <exception>
#include <string>

namespace {

// One body for both version numbers: the core accepts the plug-in only when
// both equal its own.
int getVersion() {
  return 3;
}

} // namespace

extern "C" {

void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  // Without a manager nobody would own the factory and stop its worker.
  if (manager == nullptr)
    return;
  try {
    manager->addFactory(unreal::UnrealEncoderFactory::instance());
  } catch (const std::exception& e) {
    unreal::writeStandardErrorLine(std::string("registerExtensionFactories caught exception: ") + e.what());
  } catch (...) {
    unreal::writeStandardErrorLine("registerExtensionFactories caught unknown exception: ");
  }
}

void unregisterExtensionFactories(vrdx::ExtensionManager* /*manager*/) {}

int getVersionMajor() {
  return getVersion();
}

int getVersionMinor() {
  return getVersion();
}
}
