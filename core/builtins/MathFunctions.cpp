//===- core/builtins/MathFunctions.cpp - Math builtins --------------------===//
#include "core/builtins/MathFunctions.h"

#include "core/builtins/Elementwise.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace GC {

// The NaN of an invalid argument; std::sqrt(-4) would set the sign bit.
static double invalidResult() {
  return std::numeric_limits<double>::quiet_NaN();
}

// "Invalid argument: %f. ..." with x in six decimals, in no locale.
static void warnInvalidArgument(BuiltinEnv& env, double x, const wchar_t* rule) {
  // The longest finite double needs a sign, 309 digits, a point and six decimals, 317 characters
  // in all, so the conversion always fits and its error code needs no test.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6);
  std::wstring message = L"Invalid argument: ";
  // to_chars writes no terminating zero, so res.ptr marks the end of the text. The range form of
  // append widens each char to wchar_t.
  message.append(buf, res.ptr);
  message += L". Returning NaN. ";
  message += rule;
  env.reportWarning(message);
}

double abs(double x) {
  return std::fabs(x);
}
FloatArrayPtr abs(const FloatArrayPtr& a) {
  return mapElements<double>(a, [](double x) { return std::fabs(x); });
}

double sin(double degrees) {
  return std::sin(degrees * kDegreesToRadians);
}
double cos(double degrees) {
  return std::cos(degrees * kDegreesToRadians);
}
double tan(double degrees) {
  // The product only approximates a quarter turn, so 90 degrees gives a very large finite number,
  // not infinity.
  return std::tan(degrees * kDegreesToRadians);
}

double asin(BuiltinEnv& env, double x) {
  // Both comparisons are false for NaN, which therefore passes through std::asin and comes back as
  // NaN without a warning. The ends are valid: 1 gives 90. A value barely above 1 is rejected,
  // though the message may show it as 1.000000.
  if (x < -1.0 || x > 1.0) {
    warnInvalidArgument(env, x, L"Argument must be in [-1,1].");
    return invalidResult();
  }
  return std::asin(x) * kRadiansToDegrees;
}
double acos(BuiltinEnv& env, double x) {
  if (x < -1.0 || x > 1.0) {
    warnInvalidArgument(env, x, L"Argument must be in [-1,1].");
    return invalidResult();
  }
  // Results run from 0 for x = 1 to 180 for x = -1.
  return std::acos(x) * kRadiansToDegrees;
}
double atan(double x) {
  return std::atan(x) * kRadiansToDegrees;
}
double atan2(double y, double x) {
  // The signs of both arguments choose the quadrant: y = 1, x = -1 gives 135, where atan(y / x)
  // would give -45.
  return std::atan2(y, x) * kRadiansToDegrees;
}

double sqrt(BuiltinEnv& env, double x) {
  // -0.0 is not below 0.0, so it gives -0.0 without a warning; NaN also passes silently.
  if (x < 0.0) {
    warnInvalidArgument(env, x, L"Argument must not be negative.");
    return invalidResult();
  }
  return std::sqrt(x);
}

double ln(double x) {
  // Unlike sqrt, this reports nothing: 0 gives negative infinity and a negative number gives NaN.
  return std::log(x);
}
double log10(double x) {
  return std::log10(x);
}
double exp(double x) {
  return std::exp(x);
}
double pow(double base, double exponent) {
  return std::pow(base, exponent);
}

double ceil(double x) {
  return std::ceil(x);
}
FloatArrayPtr ceil(const FloatArrayPtr& a) {
  return mapElements<double>(a, [](double x) { return std::ceil(x); });
}
double floor(double x) {
  return std::floor(x);
}
FloatArrayPtr floor(const FloatArrayPtr& a) {
  return mapElements<double>(a, [](double x) { return std::floor(x); });
}
double rint(double x) {
  // Rounds by the current floating-point mode, by default to nearest with ties to even: 2.5 gives
  // 2 and 3.5 gives 4.
  return std::rint(x);
}
FloatArrayPtr rint(const FloatArrayPtr& a) {
  return mapElements<double>(a, [](double x) { return std::rint(x); });
}

bool isnan(double x) {
  // The std:: qualifier matters: a bare isnan would find this function and recurse.
  return std::isnan(x);
}
BoolArrayPtr isnan(const FloatArrayPtr& a) {
  return mapElements<unsigned char>(a, [](double x) -> unsigned char { return std::isnan(x) ? 1 : 0; });
}
bool isinf(double x) {
  return std::isinf(x);
}
BoolArrayPtr isinf(const FloatArrayPtr& a) {
  return mapElements<unsigned char>(a, [](double x) -> unsigned char { return std::isinf(x) ? 1 : 0; });
}
bool isNull(double x) {
  return std::isnan(x);
}
BoolArrayPtr isNull(const FloatArrayPtr& a) {
  return isnan(a);
}
bool isNull(const StringPtr& s) {
  // A null string is a real one-character string, not a null pointer, so s must point to a string.
  // The empty string is not null, nor is a longer text that contains this character. Testing the
  // size first keeps the index valid.
  return s->size() == 1 && (*s)[0] == L'\xE000';
}
BoolArrayPtr isNull(const StringArrayPtr& a) {
  return mapElements<unsigned char>(a, [](const StringPtr& s) -> unsigned char { return isNull(s) ? 1 : 0; });
}

} // namespace GC
