//===- tests/codecs/citygml/CoordinateOracleTest.cpp - Numbers vs decimal -===//
//
// The coordinate format against Python's decimal module, which rounds the
// exact binary value half to even: a million seeded doubles (random bit
// patterns and values spread over many magnitudes) and exact ties, at
// precisions 0 to 10.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/XmlWriter.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

// Writes one case as a line of three fields: the value in hex, the precision and the text the
// encoder produced. Hex carries the double exactly, so the Python side rounds the very same binary
// value. The fields contain no spaces, because the script splits each line on them.
void appendCase(std::string& input, double value, int precision) {
  char hex[64];
  const std::to_chars_result r = std::to_chars(hex, hex + sizeof hex, value, std::chars_format::hex);
  std::string text;
  gml::XmlWriter::appendCoordinate(text, value, precision);
  text.pop_back(); // the trailing space
  input.append(hex, r.ptr);
  input += ' ';
  input += std::to_string(precision);
  input += ' ';
  input += text;
  input += '\n';
}

// Test that every text equals the oracle's.
TEST(CoordinateOracle, EqualsDecimalRounding) {
  VRD_REQUIRE_PYTHON();
  std::mt19937_64 random(20261229);
  std::string input;
  input.reserve(200u << 20);
  size_t cases = 0;
  while (cases < 1000000) {
    double value;
    if (cases % 2 == 0) {
      const uint64_t bits = random();
      // A NaN or infinite pattern is drawn again without counting, so exactly a million finite
      // values are written.
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value))
        continue;
    } else {
      const int k = static_cast<int>(random() % 22) - 6; // 1e-6 .. 1e15
      std::uniform_real_distribution<double> spread(-std::pow(10.0, k), std::pow(10.0, k));
      value = spread(random);
    }
    // 11 is odd, so both kinds of value meet every precision from 0 to 10.
    appendCase(input, value, static_cast<int>(cases % 11));
    ++cases;
  }
  for (int i = 0; i < 2000; ++i) {
    const int precision = i % 11;
    const uint64_t odd = (random() % (uint64_t(1) << 40)) | 1;
    // An odd number over 2^(precision + 1), scaled by 10^precision, is an odd multiple of one
    // half, hence an exact tie. For example, odd 5 at precision 1 gives 1.25, which half-even
    // rounding turns into 1.2.
    const double tie = std::ldexp(static_cast<double>(odd), -(precision + 1)) * (random() % 2 ? -1.0 : 1.0);
    appendCase(input, tie, precision);
  }
  // Texts are compared as strings, so trailing zeros and the sign of a negative zero count too.
  // 800 digits hold the largest double's 309 integer digits plus ten decimals; quantize raises an
  // error when the result needs more digits than the context allows.
  const std::string script = "import sys\n"
                             "from decimal import Decimal, ROUND_HALF_EVEN, getcontext\n"
                             "getcontext().prec = 800\n"
                             "bad = 0\n"
                             "total = 0\n"
                             "for line in sys.stdin:\n"
                             "    h, p, got = line.split()\n"
                             "    p = int(p)\n"
                             "    d = Decimal(float.fromhex(h)).quantize(Decimal(10) ** -p, rounding=ROUND_HALF_EVEN)\n"
                             "    want = format(d, 'f')\n"
                             "    total += 1\n"
                             "    if want != got:\n"
                             "        bad += 1\n"
                             "        if bad <= 5:\n"
                             "            print('mismatch', h, p, want, got)\n"
                             "print('checked', total, 'bad', bad)\n";
  const std::string output = vrdtest::runPython(script, input);
  // The total, 1000000 plus 2000 ties, also shows that no line was lost.
  EXPECT_EQ("checked 1002000 bad 0\n", output);
}

} // namespace
