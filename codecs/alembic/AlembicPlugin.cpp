//===- codecs/alembic/AlembicPlugin.cpp - The plug-in's four functions ----===//
#include "codecs/alembic/AlembicPlugin.h"

#include "codecs/alembic/AlembicFactory.h"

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
    manager->addFactory(alembic::AlembicEncoderFactory::instance());
  } catch (const std::exception& e) {
    ErrorLog("caught exception during codecs registration: ", e);
  } catch (...) {
    ErrorLog("caught unknown exception during codecs registration");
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
