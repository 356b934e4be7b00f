//===- tests/util/format/FloatStringOracleTest.cpp - Differential check ---===//
#include "util/format/FloatString.h"
#include "util/format/KarmaFloatOracle.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

double fromBits(std::uint64_t bits) {
  double x;
  // Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
  // aliasing rules.
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::uint64_t toBits(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// About 1.6 million values: random bit patterns, log-uniform values, powers of
// ten and their neighbours, integers, halves with 15 integer digits, and the
// negatives of all of them.
std::vector<double> corpus() {
  std::mt19937_64 rng(20240611);
  std::vector<double> v;
  v.reserve(1700000);
  // Raw bits also reach infinities, NaNs and subnormals: one exponent pattern in 2048 is
  // non-finite, about 146 of these values.
  for (int i = 0; i < 300000; ++i)
    v.push_back(fromBits(rng()));
  std::uniform_real_distribution<double> exponent(-6.0, 17.0);
  for (int i = 0; i < 300000; ++i)
    v.push_back(std::pow(10.0, exponent(rng)));
  // 1e-323 is the smallest power of ten that does not round to zero as a double, and 1e308 the
  // largest finite one.
  for (int e = -323; e <= 308; ++e) {
    const std::string literal = "1e" + std::to_string(e);
    double p = 0.0;
    // Parsing the literal gives the nearest double, which std::pow does not promise.
    std::from_chars(literal.data(), literal.data() + literal.size(), p);
    double lo = p, hi = p;
    v.push_back(p);
    // Three steps to each side. Below 1e-323 the second step already reaches zero, and the third
    // stays there.
    for (int k = 0; k < 3; ++k) {
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, std::numeric_limits<double>::infinity());
      v.push_back(lo);
      v.push_back(hi);
    }
  }
  for (int i = 1; i <= 10000; ++i)
    v.push_back(i);
  // Integers up to 2^53 convert to double without rounding.
  std::uniform_int_distribution<std::uint64_t> integer(1, std::uint64_t(1) << 53);
  for (int i = 0; i < 100000; ++i)
    v.push_back(static_cast<double>(integer(rng)));
  std::uniform_int_distribution<std::uint64_t> fifteen(100000000000000ull, 999999999999999ull);
  // Below 10^15 doubles are at most 0.125 apart, so the half is exact and the value is a true tie
  // when rounded to 15 digits.
  for (int i = 0; i < 100000; ++i)
    v.push_back(static_cast<double>(fifteen(rng)) + 0.5);
  // The size is taken before the loop, since the loop itself makes the vector grow.
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i)
    v.push_back(-v[i]);
  return v;
}

// Test that the library's text equals the Karma reference over the corpus,
// and that python finds the documented properties in every text.
TEST(FloatString, MatchesKarmaReferenceAndProperties) {
  const std::vector<double> values = corpus();
  ASSERT_GE(values.size(), 1000000u);

  const vrdtest::TempFolder folder("vrd-floattext-");
  const std::string dirName = folder.path().string();
  const std::string file = dirName + "/texts.txt";
  std::ofstream out(file);

  std::size_t mismatches = 0;
  std::wstring wide;
  char bits[17];
  for (double x : values) {
    // The function appends, so the buffer is emptied for each value.
    wide.clear();
    util::appendFloatString(wide, x);
    const std::string narrow(wide.begin(), wide.end());
    const std::string expected = oracle::ruleFloatText(x);
    // The count grows with every mismatch, but only the first 20 are reported.
    if (narrow != expected && ++mismatches <= 20)
      ADD_FAILURE() << std::hexfloat << x << ": " << narrow << " vs. reference " << expected;
    // The 16 hex digits, plus the terminating null in the buffer, identify the value exactly,
    // including the sign of zero.
    std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(toBits(x)));
    out << bits << ' ' << narrow << '\n';
  }
  // Closing flushes the file, which must be complete before the script reads it.
  out.close();
  EXPECT_EQ(0u, mismatches);

  // Both output streams go to the report, which is shown if the exit status is not zero.
  const std::string command = std::string(VRD_PYTHON3) + " " VRD_TEST_SOURCE_DIR "/util/format/check_float_texts.py " +
                              file + " > " + dirName + "/report.txt 2>&1";
  const int rc = std::system(command.c_str());
  EXPECT_EQ(0, rc) << vrdtest::readFile(dirName + "/report.txt");
}

} // namespace
