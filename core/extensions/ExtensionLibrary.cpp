//===- core/extensions/ExtensionLibrary.cpp - One loaded plug-in library --===//
#include "core/extensions/ExtensionLibrary.h"

#include "util/StringConversion.h"
#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"

#include <stdexcept>

namespace vrdx {

// Gates plug-in files before their code may run: the constructor looks these four names up through
// a probe handle, drops that handle, and only then loads the file for real. The module handle then
// stays with the object, which looks functions up through it and unloads it on destruction. A
// failed probe throws, while a failed load leaves a null handle that the caller has to check for.
const char* const REGISTER_EXTENSION_FACTORIES = "registerExtensionFactories";
const char* const UNREGISTER_EXTENSION_FACTORIES = "unregisterExtensionFactories";
const char* const GET_VERSION_MAJOR = "getVersionMajor";
const char* const GET_VERSION_MINOR = "getVersionMinor";

// Whether the file exposes all four entry points, without running any of it.
static bool probeEntryPoints(const std::wstring& path) {
  util::ModuleHandle probe = nullptr;
  try {
    probe = util::loadLibrary(path, util::LIBRARY_MODE_PROBE);
  } catch (const std::exception& e) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Failed to check for compatible extension library: ", e);
    return false;
  }

  bool found = true;
  for (const char* name :
       {REGISTER_EXTENSION_FACTORIES, UNREGISTER_EXTENSION_FACTORIES, GET_VERSION_MAJOR, GET_VERSION_MINOR}) {
    // The address is ignored; a throw is what marks a name as missing, and the first miss settles
    // the answer.
    try {
      util::getLibraryFunction(probe, name);
    } catch (const std::exception&) {
      found = false;
      break;
    }
  }

  // A failed unload is only logged, so it does not change the answer already found.
  try {
    util::unloadLibrary(probe);
  } catch (const std::exception& e) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Failed to check for compatible extension library: ", e);
  }
  return found;
}

ExtensionLibrary::ExtensionLibrary(const std::string& path) : mPath(path) {
  const std::wstring widePath = util::toUTF16FromOSNarrow(mPath);
  if (!probeEntryPoints(widePath))
    throw std::invalid_argument("Library does not expose required functions.");

  try {
    mHandle = util::loadLibrary(widePath, util::LIBRARY_MODE_LOAD);
  } catch (const std::exception& e) {
    LogFwd<1, vrd::LOG_DEBUG, LogFormatter>("failed to load library: ", e);
  }
}

// An exception leaving a destructor would end the process through std::terminate, hence the catch.
ExtensionLibrary::~ExtensionLibrary() {
  try {
    util::unloadLibrary(mHandle);
  } catch (const std::exception& e) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("failed to unload library", e);
  }
}

void* ExtensionLibrary::getFunction(const char* name) const {
  return util::getLibraryFunction(mHandle, name);
}

} // namespace vrdx
