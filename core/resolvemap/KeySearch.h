//===- core/resolvemap/KeySearch.h - The resolve-map key search language --===//
//
// A query is a list of terms ("Name=house*", "*.jpg", "$regex"); each term
// becomes one regular expression that a key must match as a whole.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RESOLVEMAP_KEYSEARCH_H
#define VRD_CORE_RESOLVEMAP_KEYSEARCH_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vrdx {

/// Orders texts by their characters with A-Z mapped to a-z (the same whatever
/// the global locale); a prefix comes first.
struct AsciiCaseLess {
  static wchar_t fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c - L'A' + L'a') : c; }
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return fold(x) < fold(y); });
  }
};

/// The keys found by a search: texts that differ only in case are one
/// element, the first inserted.
using KeySearchResultSet = std::set<std::wstring, AsciiCaseLess>;

/// A finished search: the keys each followed by ";" and the keys as a list,
/// both in result order. Shared with the map's search cache; never changes.
struct KeySearchResult {
  std::shared_ptr<const std::wstring> mJoined;
  std::shared_ptr<const std::vector<std::shared_ptr<const std::wstring>>> mKeys;
};

/// One term of a query: an optional field name and a value.
struct KeySearchTerm {
  std::wstring mField;
  std::wstring mValue;
  bool operator==(const KeySearchTerm& o) const { return mField == o.mField && mValue == o.mValue; }
};

/// Splits a query into terms. Unquoted blanks (tab, LF, CR, space) end a term
/// even when its value is empty; a closing quote ends one too; double and
/// single quotes toggle independently and never enter a value; "=" turns the
/// value read so far into the field name, also inside quotes. A final term is
/// kept only when its value is not empty.
std::vector<KeySearchTerm> tokenizeKeySearchQuery(const std::wstring& query);

/// Appends the regular-expression text of the term (\p field, \p value) in the
/// context of \p project to \p expressions. The value is a wildcard pattern
/// ("." literal, "*" any text, "?" one character) unless it starts with "$",
/// in which case the rest is a regular expression as written. The project is
/// quoted, so its own characters match only themselves.
void makeKeySearchRegex(const std::wstring& project, std::vector<std::wstring>& expressions, const std::wstring& field,
                        const std::wstring& value);

/// \p text with every character that has a meaning in a Perl regular
/// expression escaped by a backslash.
std::wstring quoteRegex(const std::wstring& text);

/// Inserts \p key into \p result, preferring absolute keys: an absolute key
/// replaces the first relative (or empty) element it ends with; a relative key
/// is dropped when an absolute element ends with it.
void insertSearchResult(KeySearchResultSet& result, const std::wstring& key);

/// Number of regular expressions compiled by key searches so far in this
/// process (for tests of the search cache).
size_t keySearchRegexCompilations();

} // namespace vrdx

#endif // VRD_CORE_RESOLVEMAP_KEYSEARCH_H
