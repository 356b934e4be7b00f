//===- util/system/SharedLibrary.h - Loading and probing shared libraries -===//
//
// The extension manager opens plug-in libraries through these functions. Every
// failure is a std::runtime_error with a fixed message shape followed by the
// loader's own text (dlerror()'s, or the probe's in the same style), cut to 255
// characters, so the caller can log and skip one bad library. Nothing here
// logs or changes process state: dependencies of a plug-in are found beside it
// through the plug-in's own $ORIGIN rpath.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_SYSTEM_SHAREDLIBRARY_H
#define VRD_UTIL_SYSTEM_SHAREDLIBRARY_H

#include "vrd/Export.h"

#include <string>

namespace util {

/// A library opened by loadLibrary: either really loaded or only probed.
/// Opaque; released only through unloadLibrary.
class LoadedLibrary;

/// A library handle; null means "no library".
using ModuleHandle = LoadedLibrary*;

/// Load mode 0: read the file's ELF headers and dynamic symbol table without
/// mapping or running anything and without loading its dependencies.
constexpr int LIBRARY_MODE_PROBE = 0;
/// Load mode 1: dlopen the library (RTLD_NOW | RTLD_LOCAL), running its static
/// constructors and loading its dependencies.
constexpr int LIBRARY_MODE_LOAD = 1;

/// Opens the library at \p path (UTF-8 when narrowed) in \p mode, 0 (probe) or
/// 1 (load). The caller owns the answered handle and releases it with
/// unloadLibrary. Any failure, and any other mode, throws std::runtime_error
/// "error while loading library '<path>': " + the loader's text. In mode 1 a
/// path without "/" is searched by the dynamic loader; an empty path fails
/// instead of answering the main program.
ModuleHandle loadLibrary(const std::wstring& path, int mode);

/// The address of the exported function \p name of \p module. On a probed
/// library the answer is a non-null token that must never be called; it says
/// that \p name is a defined global or weak function with default visibility.
/// The address stays valid until the library is unloaded. Failure, and a null
/// \p module, throw std::runtime_error "error while loading function '<name>': "
/// + the loader's text.
void* getLibraryFunction(ModuleHandle module, const char* name);

/// Unloads \p module and sets it to null; a null handle is left alone. A failed
/// dlclose throws std::runtime_error "!!! error while unloading extension
/// library: " + the loader's text and leaves \p module set.
void unloadLibrary(ModuleHandle& module);

/// Replaces \p path with the canonical path of the core library's own file.
/// Throws std::runtime_error "error while trying to get current module handle': "
/// or "error while trying to get current module path': " + the system's text.
VRD_API void getCoreModulePath(std::wstring& path);

/// The canonical path of the core library's own file; throws as the form above.
VRD_API std::wstring getCoreModulePath();

} // namespace util

#endif // VRD_UTIL_SYSTEM_SHAREDLIBRARY_H
