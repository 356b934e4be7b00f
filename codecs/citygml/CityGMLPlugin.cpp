//===- codecs/citygml/CityGMLPlugin.cpp - The plug-in's four functions ----===//
#include "codecs/citygml/CityGMLPlugin.h"

#include "codecs/citygml/CityGMLDecoderFactory.h"
#include "codecs/citygml/CityGMLEncoderFactory.h"
#include "codecs/citygml/reader/Reader.h"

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
    // libxml2's global set-up, once, under the core's start-up lock; each
    // decode then has a parser context of its own.
    gml::reader::initializeParser();
    manager->addFactory(citygml::CityGMLDecoderFactory::instance());
    manager->addFactory(citygml::CityGMLEncoderFactory::instance());
  } catch (const std::exception& e) {
    ErrorLog("caught exception during CityGML extension registration: ", e);
  } catch (...) {
    ErrorLog("caught unknown exception during CityGML extension registration");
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
