//===- support/ProgramRunner.h - Running helper programs from tests -------===//
//
// Oracle programs built beside the tests (or installed tools) run in their
// own process and talk through standard input and output. With CI=true a
// missing program fails the test; locally it skips naming what is missing.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_PROGRAMRUNNER_H
#define VRD_TESTS_SUPPORT_PROGRAMRUNNER_H

#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace vrdtest {

/// Skips (locally) or fails (CI) the current test when \p program is not an
/// executable file; \p why names how to get it.
#define VRD_REQUIRE_PROGRAM(program, why)                                                                              \
  do {                                                                                                                 \
    const std::string program_ = (program);                                                                            \
    if (program_.empty() || access(program_.c_str(), X_OK) != 0) {                                                     \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << "missing program " << program_ << " (" << (why) << ")";                                              \
      GTEST_SKIP() << "missing program " << program_ << " (" << (why) << ")";                                          \
    }                                                                                                                  \
  } while (false)

/// Quotes \p text for /bin/sh.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// Runs \p program with \p arguments, feeding \p input on standard input, and
/// answers its standard output. Throws std::runtime_error when the program
/// cannot run or exits with a non-zero status.
inline std::string runProgram(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& input = std::string()) {
  TempFolder folder("vrd-program-");
  const std::string inputPath = (folder.path() / "input").string();
  std::ofstream(inputPath, std::ios::binary) << input;
  std::string command = shellQuote(program);
  for (const std::string& argument : arguments)
    command += " " + shellQuote(argument);
  command += " < " + shellQuote(inputPath);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run " + program);
  std::string output;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
    output.append(buffer, n);
  if (pclose(pipe) != 0)
    throw std::runtime_error(program + " failed: " + output);
  return output;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_PROGRAMRUNNER_H
