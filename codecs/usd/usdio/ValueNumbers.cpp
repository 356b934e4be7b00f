//===- codecs/usd/usdio/ValueNumbers.cpp - The numbers of a value as doubles ===//
#include "codecs/usd/usdio/ValueNumbers.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace usdio {

// Turns the numeric components of a Value into doubles, expanding halves from their bits and
// converting the other numbers directly.
double halfToDouble(uint16_t bits) {
  const int sign = bits >> 15 ? -1 : 1;
  const int exponent = (bits >> 10) & 0x1F;
  const int mantissa = bits & 0x3FF;
  // Zero and subnormals have no implicit leading bit and count in units of 2^-24.
  if (exponent == 0)
    return sign * std::ldexp(mantissa, -24);
  if (exponent == 31)
    return mantissa != 0 ? std::numeric_limits<double>::quiet_NaN() : sign * std::numeric_limits<double>::infinity();
  // Adding 1024 restores the implicit bit: 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^-10
  // = 1.
  return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

bool toDoubles(const Value& value, std::vector<double>& out) {
  out.clear();
  return std::visit(
      [&](const auto& items) -> bool {
        using T = std::decay_t<decltype(items)>;
        if constexpr (std::is_same_v<T, std::vector<uint16_t>>) {
          for (uint16_t h : items)
            out.push_back(halfToDouble(h));
          return true;
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>> || std::is_same_v<T, std::vector<uint64_t>> ||
                             std::is_same_v<T, std::vector<float>> || std::is_same_v<T, std::vector<double>>) {
          // Integers beyond 2^53 in magnitude may be rounded here.
          for (auto x : items)
            out.push_back(static_cast<double>(x));
          return true;
        } else {
          // The output has already been cleared, so a failure leaves it empty.
          return false;
        }
      },
      value.storage());
}

} // namespace usdio
