//===- util/ToIntChecked.h - Double to integer without undefined behaviour ===//
#ifndef UTIL_TOINTCHECKED_H
#define UTIL_TOINTCHECKED_H

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace util {

/// Converts x to T by truncation toward zero when the truncated value lies in
/// [lo, hi]; answers nothing for NaN, infinities and every value outside
/// (C++ leaves those conversions undefined). lo and hi must be values of T.
template <typename T> std::optional<T> toIntChecked(double x, T lo, T hi) {
  static_assert(std::is_integral<T>::value, "integer target only");
  if (std::isnan(x))
    return std::nullopt;
  const double t = std::trunc(x);
  // Powers of two bound T exactly as doubles: min is -2^k or 0 and max + 1
  // is 2^k, so the comparisons below are exact.
  constexpr double kLowest = static_cast<double>(std::numeric_limits<T>::min());
  const double kPastMax = std::ldexp(1.0, std::numeric_limits<T>::digits);
  if (t < kLowest || t >= kPastMax)
    return std::nullopt;
  const T v = static_cast<T>(t);
  if (v < lo || v > hi)
    return std::nullopt;
  return v;
}

/// toIntChecked over the whole range of T (for uint64_t, x must be below 2^64).
template <typename T> std::optional<T> toIntChecked(double x) {
  return toIntChecked<T>(x, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

} // namespace util

#endif // UTIL_TOINTCHECKED_H
