//===- tests/abi/CoreLoadTest.cpp - A host loads the core by file name ----===//
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Test that a host can open the core with dlopen and find a host-API function
// by its exported (mangled) name, and that the function answers.
TEST(CoreLibrary, LoadsAndExportsTheHostApi) {
  void* core = dlopen(VRD_CORE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, core) << dlerror();
  using Describe = const char* (*)(int);
  // vrd::getStatusDescription(vrd::Status)
  auto describe = reinterpret_cast<Describe>(dlsym(core, "_ZN3vrd20getStatusDescriptionENS_6StatusE"));
  ASSERT_NE(nullptr, describe) << dlerror();
  EXPECT_STREQ("Canceled.", describe(37));
  EXPECT_EQ(0, dlclose(core));
}

} // namespace
