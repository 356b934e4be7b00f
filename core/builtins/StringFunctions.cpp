//===- core/builtins/StringFunctions.cpp - String builtins ----------------===//
#include "core/builtins/StringFunctions.h"

#include "core/values/Constants.h"
#include "util/StringConversion.h"

#include <boost/regex.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>

namespace GC {

double len(const StringPtr& text) {
  return static_cast<double>(text->size());
}

double find(const StringPtr& text, const StringPtr& pattern, double n) {
  if (n < 0 || pattern->empty())
    return -1;
  std::size_t found = text->find(*pattern);
  // Every round moves past a whole occurrence, so a huge n stops at the end.
  while (n > 0) {
    if (found == std::wstring::npos)
      return -1;
    n -= 1;
    found = text->find(*pattern, found + pattern->size());
  }
  return found == std::wstring::npos ? -1.0 : static_cast<double>(found);
}

double count(const StringPtr& text, const StringPtr& pattern) {
  if (text->empty() || pattern->empty())
    return 0;
  double n = 0;
  for (std::size_t at = text->find(*pattern); at != std::wstring::npos; at = text->find(*pattern, at + pattern->size()))
    n += 1;
  return n;
}

// Rounded to nearest-even, NaN as 0, clamped to the int32 range.
static std::int64_t substringBound(double x) {
  if (std::isnan(x))
    return 0;
  const double r = std::rint(x);
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(r);
}

StringPtr substring(const StringPtr& text, double start, double end) {
  std::int64_t s = substringBound(start);
  std::int64_t e = substringBound(end);
  const auto length = static_cast<std::int64_t>(text->size());
  if (s < 0)
    s = 0;
  if (e > length)
    e = length;
  if (e < s)
    return emptyString();
  return std::make_shared<std::wstring>(*text, static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
}

namespace {

// Collects the pieces of one split under the size limit.
class SplitPieces {
public:
  explicit SplitPieces(std::uint64_t limit) : mLimit(limit), mPieces(std::make_shared<std::vector<StringPtr>>()) {}

  void add(const std::wstring& text, std::size_t begin, std::size_t end) {
    mPieces->push_back(begin == end ? emptyString() : std::make_shared<std::wstring>(text, begin, end - begin));
  }
  void addChecked(const std::wstring& text, std::size_t begin, std::size_t end) {
    add(text, begin, end);
    checkArraySize(mPieces->size(), mLimit);
  }
  void reserve(std::size_t n) { mPieces->reserve(n); }
  std::vector<StringPtr>& pieces() { return *mPieces; }
  StringArrayPtr result() {
    if (mPieces->empty())
      return emptyStringArray();
    return makeArray(std::move(mPieces), 1);
  }

private:
  std::uint64_t mLimit;
  std::shared_ptr<std::vector<StringPtr>> mPieces;
};

} // namespace

// Characters that keep a one-character pattern a regular expression.
static bool isRegexSpecial(wchar_t c) {
  return std::wstring_view(L".$|()[^?*+\\").find(c) != std::wstring_view::npos;
}

static StringArrayPtr splitIntoCharacters(const std::wstring& text, std::uint64_t limit) {
  checkArraySize(static_cast<std::uint64_t>(text.size()) + 2, limit);
  SplitPieces pieces(limit);
  pieces.reserve(text.size() + 2);
  pieces.pieces().push_back(emptyString());
  for (std::size_t i = 0; i < text.size(); ++i)
    pieces.add(text, i, i + 1);
  pieces.pieces().push_back(emptyString());
  return pieces.result();
}

static StringArrayPtr splitByCharacter(const std::wstring& text, wchar_t separator, std::uint64_t limit) {
  std::uint64_t occurrences = 0;
  for (wchar_t c : text)
    occurrences += c == separator ? 1 : 0;
  checkArraySize(occurrences + 1, limit);
  SplitPieces pieces(limit);
  pieces.reserve(occurrences + 1);
  std::size_t begin = 0;
  for (std::size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, begin)) {
    pieces.add(text, begin, at);
    begin = at + 1;
  }
  pieces.add(text, begin, text.size());
  return pieces.result();
}

static StringArrayPtr splitByText(const std::wstring& text, const std::wstring& separator, std::uint64_t limit) {
  SplitPieces pieces(limit);
  std::size_t begin = 0;
  for (std::size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, begin)) {
    pieces.addChecked(text, begin, at);
    begin = at + separator.size();
  }
  pieces.addChecked(text, begin, text.size());
  return pieces.result();
}

// Boost reports compile errors as regex_error and matching errors (too complex,
// out of stack) as std::runtime_error; both are the rule's fault, not ours.
static void reportRegexError(BuiltinEnv& env, const std::runtime_error& e) {
  env.reportError(util::toUTF16FromOSNarrow(e.what()));
}

static StringArrayPtr splitByRegex(BuiltinEnv& env, const std::wstring& text, const std::wstring& pattern,
                                   std::uint64_t limit) {
  SplitPieces pieces(limit);
  boost::wregex expression;
  boost::wsregex_iterator it;
  try {
    // Character classes must not follow the host's global locale.
    expression.imbue(std::locale::classic());
    expression.assign(pattern);
    // The iterator searches on from the end of each match and refuses an
    // empty match at the start of the search after an empty match.
    it = boost::wsregex_iterator(text.begin(), text.end(), expression);
  } catch (const std::runtime_error& e) {
    reportRegexError(env, e);
    return pieces.result();
  }
  // The size check stays outside the try blocks: its error ends the rule.
  std::size_t begin = 0;
  for (const boost::wsregex_iterator end; it != end;) {
    const auto& match = (*it)[0];
    pieces.addChecked(text, begin, static_cast<std::size_t>(match.first - text.begin()));
    begin = static_cast<std::size_t>(match.second - text.begin());
    try {
      ++it;
    } catch (const std::runtime_error& e) {
      reportRegexError(env, e);
      return pieces.result();
    }
  }
  pieces.addChecked(text, begin, text.size());
  return pieces.result();
}

StringArrayPtr splitString(BuiltinEnv& env, const StringPtr& text, const StringPtr& separator) {
  if (text->empty())
    return emptyStringArray();
  const std::uint64_t limit = arraySizeLimit(env.maxArraySize());
  const std::wstring& sep = *separator;
  if (!sep.empty() && sep[0] == L'$') {
    const std::wstring pattern = sep.substr(1);
    if (pattern.empty())
      return splitIntoCharacters(*text, limit);
    if (pattern.size() == 1 && !isRegexSpecial(pattern[0]))
      return splitByCharacter(*text, pattern[0], limit);
    return splitByRegex(env, *text, pattern, limit);
  }
  if (sep.empty())
    return splitIntoCharacters(*text, limit);
  if (sep.size() == 1)
    return splitByCharacter(*text, sep[0], limit);
  return splitByText(*text, sep, limit);
}

} // namespace GC
