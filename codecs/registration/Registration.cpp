//===- codecs/registration/Registration.cpp - Registering the bound rows --===//
#include "codecs/registration/Registration.h"

#include "codecs/registration/FactoryRows.h"

#include "vrd/LogLevel.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <exception>
#include <vector>

namespace codecs {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

// Turns the bindings supplied by the codec areas into registrations with the extension manager,
// and later runs their release steps in reverse order. No list is kept between the two functions:
// each calls bindAreas on a fresh FactoryRows, so both need the same bindAreas for the steps to
// match. Exceptions end in the error log instead of reaching the caller.
void registerFactoryRows(vrdx::ExtensionManager& manager, void (*bindAreas)(FactoryRows&)) {
  try {
    FactoryRows rows;
    bindAreas(rows);
    for (const FactoryRows::Binding& binding : rows.sorted()) {
      if (binding.factory != nullptr)
        manager.addFactory(binding.factory());
      else
        binding.call(manager);
    }
  } catch (const std::exception& e) {
    ErrorLog("caught exception during codecs registration: ", e);
  } catch (...) {
    ErrorLog("caught unknown exception during codecs registration");
  }
}

void releaseFactoryRows(void (*bindAreas)(FactoryRows&)) {
  // Declared outside the first try, so a failed binding ends the release before any step has run.
  // How far registration came is not known here, so a step can run for a row that was never added.
  std::vector<FactoryRows::Binding> bindings;
  try {
    FactoryRows rows;
    bindAreas(rows);
    bindings = rows.sorted();
  } catch (const std::exception& e) {
    ErrorLog("caught exception during codecs unregistration: ", e);
    return;
  } catch (...) {
    ErrorLog("caught unknown exception during codecs unregistration");
    return;
  }
  // Each step undoes its own call only, so one that fails stops no other.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it) {
    if (it->release == nullptr)
      continue;
    try {
      it->release();
    } catch (const std::exception& e) {
      ErrorLog("caught exception during codecs unregistration: ", e);
    } catch (...) {
      ErrorLog("caught unknown exception during codecs unregistration");
    }
  }
}

} // namespace codecs
