//===- tests/util/system/CoreModulePathTest.cpp - The core names its file -===//
#include "util/system/SharedLibrary.h"

#include <boost/locale/encoding_utf.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace {

// The core library's file as the kernel lists this process's mappings.
std::string coreFromProcMaps() {
  const std::string name = "/libcom.ostrell.vrd.core.so";
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    std::string::size_type slash = line.find('/');
    if (slash != std::string::npos && line.size() >= name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0)
      return line.substr(slash);
  }
  return {};
}

// Test that both forms answer the canonical path of the mapped core library.
TEST(CoreModulePath, NamesTheMappedCoreLibrary) {
  const std::string mapped = coreFromProcMaps();
  ASSERT_FALSE(mapped.empty());
  char resolved[PATH_MAX];
  ASSERT_NE(nullptr, ::realpath(mapped.c_str(), resolved));
  const std::wstring expected = boost::locale::conv::utf_to_utf<wchar_t>(std::string(resolved));

  std::wstring path = L"previous contents";
  util::getCoreModulePath(path);
  EXPECT_EQ(expected, path);
  EXPECT_EQ(expected, util::getCoreModulePath());
}

} // namespace
