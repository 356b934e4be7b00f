//===- codecs/fbx/FBXPlugin.cpp - The FBX plug-in's four functions --------===//
#include "codecs/fbx/FBXPlugin.h"

#include "codecs/fbx/FBXFactories.h"

#include "vrd/LogLevel.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <exception>

namespace {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

// One body for both version numbers: the core accepts the plug-in only when
// both equal its own.
int getVersion() {
  return 3;
}

} // namespace

extern "C" {

void registerExtensionFactories(vrdx::ExtensionManager* manager) {
  if (manager == nullptr)
    return;
  try {
    manager->addFactory(fbx::FBXAdaptorFactory::instance());
    manager->addFactory(fbx::FBXDecoderFactory::instance());
    manager->addFactory(fbx::FBXEncoderFactory::instance());
    manager->addFactory(fbx::FBXResolveMapProviderFactory::instance());
  } catch (const std::exception& e) {
    ErrorLog("caught exception during FBX extension registration: ", e);
  } catch (...) {
    ErrorLog("caught unknown exception during FBX extension registration");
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
