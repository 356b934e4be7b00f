//===- core/extensions/ExtensionLibrary.h - One loaded plug-in library ----===//
//
// A plug-in file is first probed (its ELF symbol table read, nothing run) for
// the four entry points and only then loaded for real, so a file that is no
// plug-in never runs code in this process.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_EXTENSIONS_EXTENSIONLIBRARY_H
#define VRD_CORE_EXTENSIONS_EXTENSIONLIBRARY_H

#include "util/system/SharedLibrary.h"

#include <string>

namespace vrdx {

/// The names of the plug-in entry points.
extern const char* const REGISTER_EXTENSION_FACTORIES;
extern const char* const UNREGISTER_EXTENSION_FACTORIES;
extern const char* const GET_VERSION_MAJOR;
extern const char* const GET_VERSION_MINOR;

/// One plug-in file, probed and loaded. Held through a std::shared_ptr; the
/// destructor unloads the module (a failure there is logged, not thrown).
class ExtensionLibrary {
public:
  /// Probes \p path (UTF-8) for the four entry points, then loads it. Throws
  /// std::invalid_argument "Library does not expose required functions." when
  /// the probe fails; a failing real load is logged and leaves isLoaded()
  /// false.
  explicit ExtensionLibrary(const std::string& path);
  virtual ~ExtensionLibrary();
  ExtensionLibrary(const ExtensionLibrary&) = delete;
  ExtensionLibrary& operator=(const ExtensionLibrary&) = delete;

  /// Whether the real load succeeded.
  bool isLoaded() const { return mHandle != nullptr; }
  /// The path as given, UTF-8.
  const std::string& getPath() const { return mPath; }
  /// The exported function \p name; throws std::runtime_error "error while
  /// loading function '<name>': ..." when it is missing or nothing is loaded.
  void* getFunction(const char* name) const;

private:
  std::string mPath;
  util::ModuleHandle mHandle = nullptr;
};

} // namespace vrdx

#endif // VRD_CORE_EXTENSIONS_EXTENSIONLIBRARY_H
