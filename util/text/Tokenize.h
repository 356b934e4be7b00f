//===- util/text/Tokenize.h - Splitting text at delimiter characters ------===//
#ifndef VRD_UTIL_TEXT_TOKENIZE_H
#define VRD_UTIL_TEXT_TOKENIZE_H

#include <string>
#include <vector>

namespace util {

/// Splits \p input at every occurrence of any character of \p delimiters.
/// Without \p compress every delimiter ends a token, so adjacent, leading and
/// trailing delimiters give empty tokens and an empty input gives one empty
/// token; with \p compress a run of adjacent delimiters counts as one.
std::vector<std::wstring> tokenize(const std::wstring& input, const std::wstring& delimiters, bool compress);

} // namespace util

#endif // VRD_UTIL_TEXT_TOKENIZE_H
