//===- tests/core/entrypoints/plugins/CountingPlugin.cpp - Records registration ===//
//
// A plug-in without factories that appends its name to the file named by the
// environment variable VRD_TEST_PLUGIN_LOG each time it is registered, so a
// host-side test can count loads across start-ups.
//
//===----------------------------------------------------------------------===//
#include "vrd/Export.h"

#include <cstdio>
#include <cstdlib>

namespace vrdx {
class ExtensionManager;
}

extern "C" VRD_API void registerExtensionFactories(vrdx::ExtensionManager*) {
  if (const char* log = std::getenv("VRD_TEST_PLUGIN_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fputs(VRD_TEST_PLUGIN_NAME "\n", f);
      std::fclose(f);
    }
  }
}

extern "C" VRD_API void unregisterExtensionFactories(vrdx::ExtensionManager*) {}

extern "C" VRD_API int getVersionMajor() {
  return 3;
}

extern "C" VRD_API int getVersionMinor() {
  return 3;
}
