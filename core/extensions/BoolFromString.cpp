//===- core/extensions/BoolFromString.cpp - Option texts to bool ----------===//
#include "vrdx/BoolFromString.h"

#include <type_traits>

namespace vrdx {

// ASCII only, so that the answer never depends on the process locale.
template <typename Char> static bool isTrueText(const std::basic_string<Char>& text) {
  std::string lower;
  lower.reserve(text.size());
  for (const Char c : text) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    if (code >= 0x80)
      return false;
    lower.push_back(code >= 'A' && code <= 'Z' ? static_cast<char>(code - 'A' + 'a') : static_cast<char>(code));
  }
  return lower == "1" || lower == "yes" || lower == "true";
}

bool boolFromString(const std::wstring& text) {
  return isTrueText(text);
}

bool boolFromString(const std::string& text) {
  return isTrueText(text);
}

} // namespace vrdx
