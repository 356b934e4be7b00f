//===- support/PythonOracle.h - Running Python oracles from tests ---------===//
//
// Oracles run with Debian's interpreter (VRD_PYTHON3, /usr/bin/python3), which
// has Debian's Python modules. With CI=true a missing interpreter fails the
// test; locally it skips naming the package.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_PYTHONORACLE_H
#define VRD_TESTS_SUPPORT_PYTHONORACLE_H

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vrdtest {

/// Skips (locally) or fails (CI) the current test when the interpreter is missing.
#define VRD_REQUIRE_PYTHON()                                                                                           \
  do {                                                                                                                 \
    if (access(VRD_PYTHON3, X_OK) != 0) {                                                                              \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << VRD_PYTHON3 << " is missing (Debian package python3)";                                               \
      GTEST_SKIP() << VRD_PYTHON3 << " is missing (Debian package python3)";                                           \
    }                                                                                                                  \
  } while (false)

/// Skips (locally) or fails (CI) the current test when the interpreter or its
/// module \p module (Debian package \p package) is missing.
#define VRD_REQUIRE_PYTHON_MODULE(module, package)                                                                     \
  do {                                                                                                                 \
    VRD_REQUIRE_PYTHON();                                                                                              \
    if (!::vrdtest::hasPythonModule(module)) {                                                                         \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << "python module " << (module) << " is missing (Debian package " << (package) << ")";                  \
      GTEST_SKIP() << "python module " << (module) << " is missing (Debian package " << (package) << ")";              \
    }                                                                                                                  \
  } while (false)

/// Whether the oracle interpreter can import \p module. Asked once per
/// module and process: a test process of the sanitizer runs checks the same
/// module for test after test, and importing numpy or GDAL takes a good part
/// of a second.
inline bool hasPythonModule(const std::string& module) {
  static std::mutex mutex;
  static std::map<std::string, bool> known;
  const std::lock_guard<std::mutex> lock(mutex);
  const auto found = known.find(module);
  if (found != known.end())
    return found->second;
  const std::string command = std::string(VRD_PYTHON3) + " -c 'import " + module + "' 2>/dev/null";
  return known[module] = std::system(command.c_str()) == 0;
}

/// Runs \p script with the Python oracle, feeding \p input on standard input,
/// and answers its standard output. Throws std::runtime_error when the script
/// fails.
inline std::string runPython(const std::string& script, const std::string& input = std::string()) {
  char dir[] = "/tmp/vrd-python-XXXXXX";
  if (mkdtemp(dir) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  const std::string scriptPath = std::string(dir) + "/oracle.py";
  const std::string inputPath = std::string(dir) + "/input";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::ofstream(inputPath, std::ios::binary) << input;
  const std::string command = std::string(VRD_PYTHON3) + " " + scriptPath + " < " + inputPath;
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  int status = -1;
  if (pipe != nullptr) {
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
      output.append(buffer, n);
    status = pclose(pipe);
  }
  std::remove(scriptPath.c_str());
  std::remove(inputPath.c_str());
  rmdir(dir);
  if (status != 0)
    throw std::runtime_error("python oracle failed: " + output);
  return output;
}

/// Appends \p count values in shortest round-trip form, each followed by a
/// blank (Python's float() reads them back bit for bit).
inline void appendOracleNumbers(std::string& out, const double* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char buffer[32];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), values[i]).ptr);
    out.push_back(' ');
  }
}

inline void appendOracleNumbers(std::string& out, const std::vector<double>& values) {
  appendOracleNumbers(out, values.data(), values.size());
}

/// The blank-separated numbers of an oracle's output (Python's repr of
/// floats), read locale-free. Throws std::runtime_error on anything else.
inline std::vector<double> parseOracleNumbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  for (std::string token; in >> token;) {
    double x = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), x);
    if (result.ec != std::errc() || result.ptr != token.data() + token.size())
      throw std::runtime_error("bad oracle number: " + token);
    values.push_back(x);
  }
  return values;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_PYTHONORACLE_H
