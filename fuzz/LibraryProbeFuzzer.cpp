//===- fuzz/LibraryProbeFuzzer.cpp - The plug-in probe over any file ------===//
//
// Input: the bytes of a file that the extension manager would probe as a
// plug-in. The probe only reads it (mode 0): nothing is mapped or run.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "util/system/SharedLibrary.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vrdfuzz::ScratchFile file(".so");
  file.write(std::string_view(reinterpret_cast<const char*>(data), size));
  util::ModuleHandle module = nullptr;
  try {
    module = util::loadLibrary(file.path().wstring(), util::LIBRARY_MODE_PROBE);
  } catch (const std::runtime_error&) {
    return 0;
  }
  for (const char* name : {"registerExtensionFactories", "unregisterExtensionFactories", "getVersionMajor", ""}) {
    try {
      static_cast<void>(util::getLibraryFunction(module, name));
    } catch (const std::runtime_error&) {
    }
  }
  util::unloadLibrary(module);
  return 0;
}
