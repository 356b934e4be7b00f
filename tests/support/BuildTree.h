//===- support/BuildTree.h - Folders of the build tree a test runs from ---===//
#ifndef VRD_TESTS_SUPPORT_BUILDTREE_H
#define VRD_TESTS_SUPPORT_BUILDTREE_H

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vrdtest {

/// The plug-in folder of the build tree the running test executable belongs
/// to. It is found from the executable's own place, VRD_PLUGIN_DIR_FROM_TESTS
/// being the plug-in folder relative to the folder of the test executables,
/// rather than compiled in: test objects then name no build tree, and the
/// sanitizer build links the Release build's objects instead of compiling
/// the tests again (tests/CMakeLists.txt).
inline const char* pluginFolder() {
  static const std::string folder = [] {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
      throw std::runtime_error("cannot find the test executable: " + error.message());
    return (self.parent_path() / VRD_PLUGIN_DIR_FROM_TESTS).lexically_normal().string();
  }();
  return folder.c_str();
}

} // namespace vrdtest

#endif
