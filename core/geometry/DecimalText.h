//===- core/geometry/DecimalText.h - Counts as locale-free decimal text ---===//
#ifndef VRD_CORE_GEOMETRY_DECIMALTEXT_H
#define VRD_CORE_GEOMETRY_DECIMALTEXT_H

#include <charconv>
#include <cstdint>
#include <string>

// Counts in reports and exception texts read the same under every host
// locale: no grouping, no locale look-up.
inline std::string decimalText(uint64_t value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
  return std::string(digits, end.ptr);
}

inline std::wstring wideDecimalText(uint64_t value) {
  const std::string digits = decimalText(value);
  return std::wstring(digits.begin(), digits.end());
}

#endif // VRD_CORE_GEOMETRY_DECIMALTEXT_H
