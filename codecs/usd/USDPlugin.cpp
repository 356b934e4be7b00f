//===- codecs/usd/USDPlugin.cpp - The USD plug-in's four functions --------===//
#include "codecs/usd/USDPlugin.h"

#include "codecs/usd/USDFactories.h"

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
    manager->addFactory(usd::USDEncoderFactory::instance());
    manager->addFactory(usd::USDDecoderFactory::instance());
    manager->addFactory(usd::USDResolveMapProviderFactory::instance());
    manager->addFactory(usd::USDAdaptorFactory::instance());
  } catch (const std::exception& e) {
    ErrorLog("caught exception during USD extension registration: ", e);
  } catch (...) {
    ErrorLog("caught unknown exception during USD extension registration");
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
