//===- codecs/lerc/LercOracle.h - Talking to the liblerc oracle program ---===//
#ifndef VRD_TESTS_CODECS_LERC_LERCORACLE_H
#define VRD_TESTS_CODECS_LERC_LERCORACLE_H

#include "support/ProgramRunner.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

/// The liblerc oracle program (tests/codecs/lerc/LercOracle.cpp); empty when
/// liblerc-dev was missing at configure time.
inline std::string lercOracleProgram() {
  return VRD_LERC_ORACLE;
}

#define VRD_REQUIRE_LERC_ORACLE() VRD_REQUIRE_PROGRAM(::vrdtest::lercOracleProgram(), "Debian package liblerc-dev")

/// The oracle's form of a double: its bit pattern in hex.
inline std::string doubleBitsHex(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

/// Runs the oracle over \p commands (one per element) and answers one line
/// per command.
inline std::vector<std::string> runLercOracle(const std::vector<std::string>& commands) {
  std::string input;
  for (const std::string& command : commands)
    input += command + "\n";
  std::istringstream output(runProgram(lercOracleProgram(), {}, input));
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);)
    lines.push_back(line);
  return lines;
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_LERC_LERCORACLE_H
