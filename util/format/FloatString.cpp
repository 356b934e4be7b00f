//===- util/format/FloatString.cpp - Text form of rule floats -------------===//
#include "util/format/FloatString.h"

#include <boost/spirit/include/karma_generate.hpp>
#include <boost/spirit/include/karma_real.hpp>

#include <cmath>
#include <iterator>

namespace {

namespace karma = boost::spirit::karma;

// Karma's real generator with the rule language's notation bounds and
// precision. Karma passes the magnitude to precision().
struct RuleFloatPolicy : karma::real_policies<double> {
  // Both bounds themselves use scientific form.
  static int floatfield(double n) {
    const double a = std::fabs(n);
    return (a >= 1e16 || a <= 1e-5) ? fmtflags::scientific : fmtflags::fixed;
  }

  // 123.456 has 3 integer digits and gets 12 fraction digits; values below 1 get all 15. From 16
  // integer digits on, the subtraction would go negative and wrap in the unsigned cast, so 15 is
  // used instead.
  static unsigned precision(double n) {
    const int digits = n >= 1.0 ? static_cast<int>(std::floor(std::log10(n))) + 1 : 0;
    return digits <= 15 ? static_cast<unsigned>(15 - digits) : 15u;
  }

  static bool trailing_zeros(double) { return false; }
};

} // namespace

namespace util {

void appendFloatString(std::wstring& text, double x) {
  if (std::isnan(x)) {
    text += L"nan";
    return;
  }
  if (std::isinf(x)) {
    text += x < 0 ? L"-inf" : L"inf";
    return;
  }
  // -0.0 equals 0.0 and is not below zero, so only signbit can tell the sign.
  if (x == 0.0) {
    text += std::signbit(x) ? L"-0" : L"0";
    return;
  }
  static const karma::real_generator<double, RuleFloatPolicy> generator;
  std::back_insert_iterator<std::wstring> sink(text);
  karma::generate(sink, generator, x);
  const std::size_t n = text.size();
  // Looks at the end of the text only: "100.0" becomes "100", while "1.0e16" ends in its exponent
  // and stays.
  if (n >= 2 && text[n - 2] == L'.' && text[n - 1] == L'0')
    text.resize(n - 2);
}

} // namespace util
