//===- util/text/Tokenize.cpp - Splitting text at delimiter characters ----===//
#include "util/text/Tokenize.h"

#include <algorithm>

namespace util {

// Splits text in one pass: characters gather in current until a delimiter moves them into tokens.
// Sorting a copy of the delimiters allows a binary search per character. With compress, "a,,b"
// gives two tokens, but ",a" still starts with an empty one.
std::vector<std::wstring> tokenize(const std::wstring& input, const std::wstring& delimiters, bool compress) {
  std::wstring sorted = delimiters;
  std::sort(sorted.begin(), sorted.end());
  const auto isDelimiter = [&sorted](wchar_t c) { return std::binary_search(sorted.begin(), sorted.end(), c); };

  std::vector<std::wstring> tokens;
  std::wstring current;
  bool previousWasDelimiter = false;
  for (const wchar_t c : input) {
    if (!isDelimiter(c)) {
      current.push_back(c);
      previousWasDelimiter = false;
      continue;
    }
    if (!(compress && previousWasDelimiter))
      tokens.push_back(std::move(current));
    // A moved-from string has an unspecified value, so it is cleared before reuse.
    current.clear();
    previousWasDelimiter = true;
  }
  tokens.push_back(std::move(current));
  return tokens;
}

} // namespace util
