//===- util/system/SharedLibrary.cpp - Loading and probing libraries ------===//
#include "util/system/SharedLibrary.h"

#include "util/StringConversion.h"
#include "util/system/ElfProbe.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <dlfcn.h>
#include <stdlib.h>

namespace util {

/// A library opened by loadLibrary. A loaded one holds the dlopen handle; a
/// probed one holds the names of its exported functions instead.
class LoadedLibrary {
public:
  explicit LoadedLibrary(void* handle) : mHandle(handle) {}
  LoadedLibrary(std::string path, ExportedFunctions functions)
      : mPath(std::move(path)), mFunctions(std::move(functions)) {}

  void* handle() const { return mHandle; }
  const std::string& path() const { return mPath; }
  const ExportedFunctions& functions() const { return mFunctions; }

private:
  // Null marks a probed library; getLibraryFunction and unloadLibrary choose their path by it, so
  // a loaded one must have a non-null handle.
  void* mHandle = nullptr;
  std::string mPath;
  ExportedFunctions mFunctions;
};

// The loader's text cut to 255 bytes, never inside a UTF-8 sequence.
static std::string systemMessage(const char* text) {
  constexpr std::size_t limit = 255;
  std::string message = text != nullptr ? text : "";
  if (message.size() > limit) {
    std::size_t end = limit;
    // message[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx),
    // the cut moves back: for a three-byte character at bytes 254 to 256, end goes from 255 to 254
    // and the whole character is left out.
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80)
      --end;
    message.resize(end);
  }
  return message;
}

static std::string errnoText(int error) {
  char buffer[256];
  // The answered pointer may point into buffer, so the text is copied into the returned string
  // before buffer goes away.
  return strerror_r(error, buffer, sizeof buffer);
}

static LoadedLibrary* openLibrary(const std::string& path, int mode) {
  if (mode == LIBRARY_MODE_PROBE)
    return new LoadedLibrary(path, probeElfFunctions(path));
  if (mode != LIBRARY_MODE_LOAD)
    throw std::runtime_error("invalid mode for dlopen()");
  // dlopen("") would answer the main program.
  if (path.empty())
    throw std::runtime_error(": cannot open shared object file: " + errnoText(ENOENT));
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr)
    throw std::runtime_error(systemMessage(::dlerror()));
  return new LoadedLibrary(handle);
}

ModuleHandle loadLibrary(const std::wstring& path, int mode) {
  // Converted before the try block because the handler quotes the name.
  const std::string narrow = toOSNarrowFromUTF16(path);
  try {
    return openLibrary(narrow, mode);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("error while loading library '" + narrow + "': " + systemMessage(e.what()));
  }
}

void* getLibraryFunction(ModuleHandle module, const char* name) {
  const std::string symbol = name != nullptr ? name : "";
  auto fail = [&symbol](const std::string& text) {
    return std::runtime_error("error while loading function '" + symbol + "': " + systemMessage(text.c_str()));
  };
  if (module == nullptr)
    throw fail("invalid handle");
  if (module->handle() == nullptr) {
    // A probed library: answer a token that points at the stored name.
    auto found = module->functions().find(symbol);
    if (found == module->functions().end())
      throw fail(module->path() + ": undefined symbol: " + symbol);
    // The string sits in a set node, whose address stays fixed until unloadLibrary deletes the
    // object. The const_cast just fits the pointer to the return type; the name must not be
    // written through it.
    return const_cast<std::string*>(&*found);
  }
  ::dlerror();
  void* address = ::dlsym(module->handle(), symbol.c_str());
  if (address == nullptr) {
    // The error state was cleared before dlsym, so a text found here belongs to this lookup. A
    // symbol whose address really is null leaves no text and is reported as undefined.
    const char* error = ::dlerror();
    throw fail(error != nullptr ? error : "undefined symbol: " + symbol);
  }
  return address;
}

void unloadLibrary(ModuleHandle& module) {
  if (module == nullptr)
    return;
  // dlclose comes before the delete so that a failure leaves the object and the caller's handle
  // intact. A probed library has nothing to close.
  if (module->handle() != nullptr && ::dlclose(module->handle()) != 0)
    throw std::runtime_error("!!! error while unloading extension library: " + systemMessage(::dlerror()));
  delete module;
  module = nullptr;
}

// dladdr finds the file that contains this function's address, and realpath makes that name
// absolute and free of symbolic links. The path is assigned last, so a failed lookup leaves it
// unchanged.
void getCoreModulePath(std::wstring& path) {
  // Any function of the core names the core's file; this one will do.
  void (*self)(std::wstring&) = &getCoreModulePath;
  Dl_info info{};
  ::dlerror();
  if (::dladdr(reinterpret_cast<void*>(self), &info) == 0 || info.dli_fname == nullptr)
    throw std::runtime_error("error while trying to get current module handle': " + systemMessage(::dlerror()));
  char resolved[PATH_MAX];
  if (::realpath(info.dli_fname, resolved) == nullptr) {
    // errno is turned into text first, before building the message can change it.
    const std::string reason = errnoText(errno);
    throw std::runtime_error("error while trying to get current module path': " + systemMessage(reason.c_str()));
  }
  path = toUTF16FromOSNarrow(resolved);
}

std::wstring getCoreModulePath() {
  std::wstring path;
  getCoreModulePath(path);
  return path;
}

} // namespace util
