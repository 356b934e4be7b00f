//===- util/text/UTF16CodeUnits.cpp - Wide text as UTF-16 code units ------===//
#include "util/UTF16CodeUnits.h"

#include <cstdint>

namespace util {

// Converts wide text to UTF-16, one unit for values below 0x10000 and a surrogate pair above.
// Surrogate values in the input, paired or not, and values above 0x10FFFF are dropped.
std::u16string toUTF16CodeUnits(std::wstring_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (wchar_t c : text) {
    const uint32_t cp = static_cast<uint32_t>(c);
    if (cp < 0x10000u) {
      if (cp >= 0xD800u && cp <= 0xDFFFu)
        continue;
      units.push_back(static_cast<char16_t>(cp));
    } else if (cp <= 0x10FFFFu) {
      // For 0x1F600, v is 0xF600 and the pair is 0xD83D, 0xDE00.
      const uint32_t v = cp - 0x10000u;
      units.push_back(static_cast<char16_t>(0xD800u + (v >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00u + (v & 0x3FFu)));
    }
  }
  return units;
}

} // namespace util
