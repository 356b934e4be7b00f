//===- support/PluginVersions.h - A built plug-in's version functions -----===//
#ifndef VRD_TESTS_SUPPORT_PLUGINVERSIONS_H
#define VRD_TESTS_SUPPORT_PLUGINVERSIONS_H

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>

namespace vrdtest {

/// Loads the plug-in file \p file and expects both version functions to
/// answer 3. Link ${CMAKE_DL_LIBS}.
inline void expectVersionFunctionsAnswerThree(const std::string& file) {
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, library) << dlerror();
  for (const char* name : {"getVersionMajor", "getVersionMinor"}) {
    auto* function = reinterpret_cast<int (*)()>(dlsym(library, name));
    ASSERT_NE(nullptr, function) << name;
    EXPECT_EQ(3, function()) << name;
  }
  dlclose(library);
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_PLUGINVERSIONS_H
