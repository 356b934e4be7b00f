//===- tests/core/uri/PercentCodingOracleTest.cpp - Python's quote as oracle ===//
#include "support/PythonOracle.h"
#include "util/StringConversion.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace {

// Two digits per byte let newlines, NULs and non-ASCII bytes travel as one line of text. The cast
// keeps a negative char from widening to a huge value.
std::string toHex(const std::string& bytes) {
  std::string hex;
  for (char b : bytes)
    hex += util::toHexByte(static_cast<unsigned char>(b));
  return hex;
}

// Each string takes 0 to 40 picks. An escape pick adds three bytes, so a string can reach 120.
std::vector<std::string> randomByteStrings(unsigned seed, bool wellFormedEscapesOnly) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> pick(0, 9);
  const std::string special = "%[] ";
  std::vector<std::string> result;
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    for (int n = length(random); n > 0; --n) {
      int choice = pick(random);
      if (choice < 2) {
        // 256 is a multiple of the four special characters, so each is equally likely.
        s += special[static_cast<size_t>(byte(random)) % special.size()];
      } else if (choice < 4 && wellFormedEscapesOnly) {
        s += "%" + util::toHexByte(static_cast<uint32_t>(byte(random)));
      } else {
        char c = static_cast<char>(byte(random));
        if (wellFormedEscapesOnly && c == '%')
          c = 'x';
        s += c;
      }
    }
    // A "%" from the special set may stand before anything. Going left to right, "%%41" becomes
    // "y%41", and a trailing "%4" becomes "y4". As "y" is no hex digit, a replacement never
    // completes another escape.
    if (wellFormedEscapesOnly) {
      // Only "%" that start an escape may stay.
      for (size_t k = 0; k < s.size(); ++k)
        if (s[k] == '%' && !(k + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[k + 1])) &&
                             isxdigit(static_cast<unsigned char>(s[k + 2]))))
          s[k] = 'y';
    }
    result.push_back(s);
  }
  return result;
}

// An empty input still sends a blank line, for which both scripts print a line, so results pair
// with inputs by index.
std::vector<std::string> oracleLines(const std::string& script, const std::vector<std::string>& inputs) {
  std::string input;
  for (const std::string& s : inputs)
    input += toHex(s) + "\n";
  std::istringstream output(vrdtest::runPython(script, input));
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);)
    lines.push_back(line);
  return lines;
}

// Test that encoding equals urllib.parse.quote with the kept set as "safe",
// over random bytes with "%", "[", "]", blanks and non-ASCII bytes.
TEST(PercentCoding, EncodeAgreesWithPythonQuote) {
  VRD_REQUIRE_PYTHON();
  auto inputs = randomByteStrings(3986, false);
  // "%" is not in the safe set, so an input "%41" must come out as "%2541": existing escapes are
  // encoded again.
  auto expected = oracleLines("import sys, urllib.parse\n"
                              "for line in sys.stdin:\n"
                              "    data = bytes.fromhex(line.strip())\n"
                              "    print(urllib.parse.quote(data, safe=\"-._~:/?#@!$&'()*+,;=\"))\n",
                              inputs);
  // Checked first because the loop indexes expected by the inputs' positions.
  ASSERT_EQ(inputs.size(), expected.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    ASSERT_EQ(expected[i], vrdx::URIUtils::percentEncode(inputs[i])) << toHex(inputs[i]);
}

// Test that decoding equals urllib.parse.unquote_to_bytes on well-formed escapes.
TEST(PercentCoding, DecodeAgreesWithPythonUnquote) {
  VRD_REQUIRE_PYTHON();
  auto inputs = randomByteStrings(1738, true);
  // Decoded bytes may include newlines, so they are printed as hex, in upper case to match toHex.
  auto expected = oracleLines("import sys, urllib.parse\n"
                              "for line in sys.stdin:\n"
                              "    data = bytes.fromhex(line.strip())\n"
                              "    print(urllib.parse.unquote_to_bytes(data).hex().upper())\n",
                              inputs);
  ASSERT_EQ(inputs.size(), expected.size());
  for (size_t i = 0; i < inputs.size(); ++i)
    ASSERT_EQ(expected[i], toHex(vrdx::URIUtils::percentDecode(inputs[i]))) << toHex(inputs[i]);
}

} // namespace
