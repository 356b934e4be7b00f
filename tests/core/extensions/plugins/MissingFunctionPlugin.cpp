//===- tests/core/extensions/plugins/MissingFunctionPlugin.cpp - Unresolvable ===//
//
// Calls a function that no library defines: the file passes the probe (its
// entry points are there) and fails the real load.
//
//===----------------------------------------------------------------------===//
#include "TestPluginEvents.h"

extern "C" void vrdTestFunctionNobodyDefines();

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager*) {
  vrdTestFunctionNobodyDefines();
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
