//===- tests/core/callbacks/CallbacksTestSupport.h - Shared test helpers --===//
#ifndef VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H
#define VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H

#include "support/TestLocales.h"

#include "vrd/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

namespace fs = std::filesystem;

/// Releases host objects with destroy().
struct DestroyObject {
  void operator()(const vrd::Object* object) const { object->destroy(); }
};
template <typename T> using ObjectPtr = std::unique_ptr<T, DestroyObject>;

/// A fresh folder under the temp folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vrd-callbacks-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(mPath, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return mPath; }

private:
  fs::path mPath;
};

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

/// Every path below \p root, relative to it, sorted.
inline std::vector<std::string> listTree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
    entries.push_back(fs::relative(e.path(), root).string());
  std::sort(entries.begin(), entries.end());
  return entries;
}

/// Whether Debian's python3 is there; under CI its absence fails the test.
inline bool havePython() {
  return fs::exists(VRD_PYTHON3);
}

/// Runs a python3 script with arguments (each quoted; no apostrophes in
/// them) and answers its standard output; the exit status goes to \p status.
inline std::string runPython(const std::string& script, const std::vector<std::string>& args, int* status) {
  std::string command = std::string(VRD_PYTHON3) + " -c '" + script + "'";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *status = -1;
    return {};
  }
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

inline std::string hex(const std::string& bytes) {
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
  std::string bytes;
  for (char c : ascii) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

} // namespace vrdtest

/// Skips (or under CI fails) a test when python3 is missing.
#define VRD_REQUIRE_PYTHON()                                                                                           \
  if (!vrdtest::havePython()) {                                                                                        \
    if (vrdtest::isCI())                                                                                               \
      FAIL() << VRD_PYTHON3 " not found";                                                                              \
    GTEST_SKIP() << VRD_PYTHON3 " not found (package python3)";                                                        \
  }

#endif // VRD_TESTS_CORE_CALLBACKS_CALLBACKSTESTSUPPORT_H
