//===- core/vrdx/ExtensionFactory.cpp - vrdx::ExtensionFactory ------------===//
#include "vrdx/ExtensionFactory.h"

namespace vrdx {

// Supplies the default merit of 1.0, with getMerit forwarding to getDefaultMerit.
ExtensionFactory::~ExtensionFactory() = default;

float ExtensionFactory::getMerit() const {
  return getDefaultMerit();
}

float ExtensionFactory::getDefaultMerit() {
  return 1.0f;
}

} // namespace vrdx
