//===- util/text/ParseUInt64.cpp - wcstoull- and stoi-compatible parsers --===//
#include "util/StringConversion.h"

#include <limits>
#include <stdexcept>

namespace util {

// The wide white-space set of the C runtime, fixed so the result never depends
// on the process locale.
static bool isParseSpace(wchar_t c) {
  const uint32_t u = static_cast<uint32_t>(c);
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

// The value of an ASCII digit or letter, or 36 for anything else.
static unsigned digitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9')
    return static_cast<unsigned>(c - L'0');
  if (c >= L'a' && c <= L'z')
    return static_cast<unsigned>(c - L'a') + 10;
  if (c >= L'A' && c <= L'Z')
    return static_cast<unsigned>(c - L'A') + 10;
  return 36;
}

// The position after the leading white space and an optional sign; sets
// \p negative for "-".
static std::size_t skipSpaceAndSign(std::wstring_view text, bool& negative) {
  std::size_t pos = 0;
  while (pos < text.size() && isParseSpace(text[pos]))
    ++pos;
  if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-')) {
    negative = text[pos] == L'-';
    ++pos;
  }
  return pos;
}

uint64_t parseUInt64(std::wstring_view text, int base, std::size_t* used) {
  // The texts of the C runtime that the callers' messages show.
  static constexpr const char* invalidText = "invalid stoull argument";
  static constexpr const char* rangeText = "stoull argument out of range";

  if (base != 0 && (base < 2 || base > 36))
    throw std::invalid_argument(invalidText);

  const std::size_t size = text.size();
  bool negative = false;
  std::size_t pos = skipSpaceAndSign(text, negative);
  // A "0x" prefix counts only when a hexadecimal digit follows; otherwise the
  // "0" alone is the number.
  const bool hasHexPrefix = pos + 2 < size && text[pos] == L'0' && (text[pos + 1] == L'x' || text[pos + 1] == L'X') &&
                            digitValue(text[pos + 2]) < 16;
  if (base == 0)
    base = hasHexPrefix ? 16 : (pos < size && text[pos] == L'0' ? 8 : 10);
  if (base == 16 && hasHexPrefix)
    pos += 2;

  const uint64_t radix = static_cast<uint64_t>(base);
  const uint64_t limit = std::numeric_limits<uint64_t>::max();
  const std::size_t first = pos;
  uint64_t value = 0;
  bool overflow = false;
  for (; pos < size; ++pos) {
    const unsigned digit = digitValue(text[pos]);
    if (digit >= radix)
      break;
    if (value > (limit - digit) / radix)
      overflow = true;
    else
      value = value * radix + digit;
  }
  if (pos == first)
    throw std::invalid_argument(invalidText);
  if (overflow)
    throw std::out_of_range(rangeText);
  if (used != nullptr)
    *used = pos;
  if (pos != size)
    return 0;
  return negative ? 0 - value : value;
}

int32_t parseInt32(std::wstring_view text) {
  const std::size_t size = text.size();
  bool negative = false;
  std::size_t pos = skipSpaceAndSign(text, negative);
  const std::size_t first = pos;
  // One more than INT32_MAX, so that INT32_MIN fits while negative.
  const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
  int64_t value = 0;
  bool overflow = false;
  for (; pos < size && text[pos] >= L'0' && text[pos] <= L'9'; ++pos) {
    if (!overflow)
      value = value * 10 + (text[pos] - L'0');
    overflow = overflow || value > limit;
  }
  if (pos == first)
    throw std::invalid_argument("invalid stoi argument");
  if (overflow)
    throw std::out_of_range("stoi argument out of range");
  return static_cast<int32_t>(negative ? -value : value);
}

} // namespace util
