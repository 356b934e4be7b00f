//===- FormatColorHexTest.cpp - Colour texts against Python's rounding ----===//
#include "util/FormatColorHex.h"

#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
  double r, g, b;
  const char* text;
};

// Ties go to the even neighbour (127.5 to 128, 76.5 to 76); values that no
// integer holds write "00"; negative ones keep their low 8 bits.
const Case kCases[] = {
    {0.2, 0.4, 0.6, "#336699"},
    {1.0, 0.5, 0.0, "#ff8000"},
    {0.3, 0.7, 0.1, "#4cb21a"},
    {std::nan(""), 1e300, -1.0 / 255.0, "#0000ff"},
    {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 2.0, "#0000fe"},
    {-1e300, 1.0 / 255.0, 256.0 / 255.0, "#000100"},
};

void expectCases() {
  for (const Case& c : kCases)
    EXPECT_EQ(util::formatColorHex(c.r, c.g, c.b), c.text) << c.r << " " << c.g << " " << c.b;
}

} // namespace

// Test the rounding, the lower-case digits and the out-of-range components.
TEST(FormatColorHex, Cases) {
  expectCases();
}

// Test that the text does not follow the process locale.
TEST(FormatColorHex, SameUnderGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  expectCases();
  std::setlocale(LC_ALL, previous.c_str());
}

// Test that random colours, in range and around it, give the digits that
// Python's round-half-even gives.
TEST(FormatColorHex, AgreesWithPython) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> component(-0.5, 1.5);
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i)
    values.push_back(i < 600 ? std::floor(component(random) * 510.0) / 510.0 : component(random));
  std::string input;
  vrdtest::appendOracleNumbers(input, values);
  const std::string output =
      vrdtest::runPython("import sys\n"
                         "v = [float(x) for x in sys.stdin.read().split()]\n"
                         "for i in range(0, len(v), 3):\n"
                         "    print('#' + ''.join('%02x' % (round(c * 255) & 0xff) for c in v[i:i + 3]))\n",
                         input);
  std::istringstream lines(output);
  std::string line;
  for (size_t i = 0; i < values.size(); i += 3) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(util::formatColorHex(values[i], values[i + 1], values[i + 2]), line) << i;
  }
}
