//===- util/ToIntChecked.h - Double to integer without undefined behaviour ===//
#ifndef UTIL_TOINTCHECKED_H
#define UTIL_TOINTCHECKED_H

#include <limits>
#include <optional>
#include <type_traits>

namespace util {

namespace detail {

constexpr double powerOfTwo(int n) {
  double r = 1.0;
  for (int i = 0; i < n; ++i)
    r *= 2.0;
  return r;
}

} // namespace detail

/// Converts x to T by truncation toward zero when the truncated value lies in
/// [lo, hi]; answers nothing for NaN, infinities and every value outside
/// (C++ leaves those conversions undefined). lo and hi must be values of T.
template <typename T> std::optional<T> toIntChecked(double x, T lo, T hi) {
  static_assert(std::is_integral<T>::value, "integer target only");
  using Limits = std::numeric_limits<T>;
  // min is 0 or -2^k and max + 1 is 2^k, all exact doubles. The conversion
  // truncates, so it is defined for x in (min - 1, max + 1); where min - 1
  // has no double of its own (k >= 53), no double lies between it and min.
  constexpr double kLowest = static_cast<double>(Limits::min());
  constexpr double kPastMax = detail::powerOfTwo(Limits::digits);
  constexpr bool kWideSigned = Limits::is_signed && Limits::digits >= 53;
  const bool aboveLowest = kWideSigned ? x >= kLowest : x > kLowest - 1.0;
  if (!(aboveLowest && x < kPastMax)) // NaN fails here too
    return std::nullopt;
  const T v = static_cast<T>(x);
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
