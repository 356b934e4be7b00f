//===- tests/util/format/KarmaFloatOracle.cpp - Reference float text ------===//
#include "util/format/KarmaFloatOracle.h"

#include <boost/spirit/include/karma.hpp>

#include <cmath>

namespace {

namespace karma = boost::spirit::karma;

struct OraclePolicy : karma::real_policies<double> {
  // Positional exactly for 1e-5 < |x| < 1e16.
  static int floatfield(double n) {
    // The sign is dropped so that x and -x get the same form; both bounds are exclusive, so 1e-5
    // and 1e16 themselves go scientific.
    const double a = n < 0 ? -n : n;
    if (a > 1e-5 && a < 1e16)
      return fmtflags::fixed;
    return fmtflags::scientific;
  }
  // D integer digits (0 below 1): 15 - D fraction digits, 15 again past 15.
  static unsigned precision(double n) {
    int d = 0;
    if (n >= 1)
      d = static_cast<int>(std::floor(std::log10(n))) + 1;
    // Without this case 15 - d would go negative and wrap to a huge unsigned count. 123456.789 has
    // d = 6 and gets 9 fraction digits; 1e14 has d = 15 and gets none.
    if (d > 15)
      return 15;
    return static_cast<unsigned>(15 - d);
  }
  static bool trailing_zeros(double) { return false; }
};

} // namespace

namespace oracle {

std::string ruleFloatText(double x) {
  if (x != x)
    return "nan";
  if (std::isinf(x))
    return std::signbit(x) ? "-inf" : "inf";
  if (x == 0)
    return std::signbit(x) ? "-0" : "0";
  std::string out;
  std::back_insert_iterator<std::string> sink(out);
  karma::generate(sink, karma::real_generator<double, OraclePolicy>(), x);
  // Turns "1.0" into "1" but leaves "1.0e16", whose tail is the exponent. The size test keeps the
  // subtraction from wrapping.
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, ".0") == 0)
    out.erase(out.size() - 2);
  return out;
}

} // namespace oracle
