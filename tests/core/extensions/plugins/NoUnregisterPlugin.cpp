//===- tests/core/extensions/plugins/NoUnregisterPlugin.cpp - Lacks an entry ===//
#include "TestPluginEvents.h"

// Registers no factory, journals the call and reports version 3.3, but defines no
// unregisterExtensionFactories entry point.
extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager*) {
  vrdTestPluginEvent("no-unregister: register");
}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
