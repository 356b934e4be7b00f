//===- tests/core/callbacks/CallbacksTestSupport.h - Shared test helpers --===//
#ifndef VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H
#define VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H

#include "support/PythonOracle.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include "vrd/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

namespace fs = std::filesystem;

/// Releases host objects with destroy().
struct DestroyObject {
  void operator()(const vrd::Object* object) const { object->destroy(); }
};
// Owns a host object and gives it back through destroy() instead of delete; an empty pointer calls
// nothing.
template <typename T> using ObjectPtr = std::unique_ptr<T, DestroyObject>;

inline void writeFile(const fs::path& path, const std::string& bytes) {
  // Binary mode keeps line ends as given, and opening replaces what the file held before.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

/// Every path below \p root, relative to it, sorted.
inline std::vector<std::string> listTree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    entries.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, so sorting makes the list comparable. Folders are
  // listed as well as files.
  std::sort(entries.begin(), entries.end());
  return entries;
}

inline std::string hex(const std::string& bytes) {
  // Lowercase digits match the output of Python's bytes.hex(); the byte 0xE4 becomes "e4".
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

/// The UTF-16LE bytes of ASCII text.
inline std::string utf16le(const std::string& ascii) {
  // Each character gets a zero high byte, so "A" becomes 41 00. That holds only for ASCII, and no
  // byte order mark is added.
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H
