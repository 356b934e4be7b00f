//===- core/decoders/CSVLayout.cpp - Delimiter and rows of a CSV text -----===//
#include "core/decoders/CSVLayout.h"

#include "core/decoders/CSVCandidateCounter.h"
#include "core/decoders/CSVLineCounts.h"
#include "core/decoders/CharacterSearch.h"
#include "util/RuntimeErrorST.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace vrdx {

const std::wstring kCSVDelimiterCandidates = L",; \t=";

namespace csv {
namespace {

// The walks below run over wide characters or over the bytes of cleaned
// UTF-8. In the latter every character they look at is one byte below 128 and
// every byte of other characters is from 128 up, so both walks see the same
// structure and differ only in how a cell's characters become its string.
template <typename CharT> inline std::size_t unitOf(CharT c) {
  return static_cast<std::make_unsigned_t<CharT>>(c);
}

// Passes over the rest of a quoted field from \p p (just after the opening
// quote): a doubled quote is passed over, any other quote closes. Answers the
// position after the closing quote, or \p end.
template <typename CharT> const CharT* skipQuoted(const CharT* p, const CharT* end) {
  for (;;) {
    p = findUnit(p, end, CharT('"'));
    if (p == nullptr)
      return end;
    if (end - p > 1 && p[1] == CharT('"')) {
      p += 2;
      continue;
    }
    return p + 1;
  }
}

template <typename CharT> CSVLayout detectLayout(const CharT* begin, const CharT* end, const std::wstring& candidates) {
  // Class by character, so that the walk costs one look-up per unit. A quote
  // always means a quote and a candidate wins over the line feed, as the
  // per-character rules are tested in that order.
  std::array<uint8_t, kAsciiRange> classes;
  classes.fill(kPlain);
  classes[L'\n'] = kLineFeed;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const wchar_t candidate = candidates[c];
    if (candidate < 0 || static_cast<std::size_t>(candidate) >= kAsciiRange)
      throw util::RuntimeErrorST("unexpected delimiter candidate!");
    classes[static_cast<std::size_t>(candidate)] = static_cast<uint8_t>(kFirstCandidate + c);
  }
  classes[L'"'] = kQuote;
  if (begin == end)
    return {L'\n', 0, 0};

  const auto classOf = [&classes](CharT c) {
    const std::size_t unit = unitOf(c);
    return unit < kAsciiRange ? classes[unit] : uint8_t(kPlain);
  };
  LineCountSummary summary(candidates.size());
  const CandidateCounter<CharT> counter(classes, candidates);
  for (const CharT* p = begin; p != end;) {
    p = counter.count(p, end, classOf, summary);
    if (p == end)
      break;
    const uint8_t type = classOf(*p);
    if (type == kPlain) {
      ++p;
    } else if (type >= kFirstCandidate) {
      summary.count(type - kFirstCandidate);
      ++p;
    } else if (type == kLineFeed) {
      summary.closeLine();
      ++p;
    } else {
      // A quote opens quotes only at a field's start: right after a candidate
      // or a line feed outside quotes, or at the beginning. The character
      // before an unquoted position is never inside quotes.
      const bool atFieldStart = p == begin || classOf(p[-1]) >= kLineFeed;
      p = atFieldStart ? skipQuoted(p + 1, end) : p + 1;
    }
  }
  summary.closeLine();
  const int chosen = summary.choose();
  return {chosen == kNoCandidate ? L'\n' : candidates[static_cast<std::size_t>(chosen)], summary.lines(),
          summary.cellsPerLine(chosen)};
}

} // namespace
} // namespace csv

CSVLayout detectCSVLayout(std::wstring_view text, const std::wstring& candidates) {
  return csv::detectLayout(text.data(), text.data() + text.size(), candidates);
}

CSVLayout detectCSVLayout(std::string_view utf8Text, const std::wstring& candidates) {
  return csv::detectLayout(utf8Text.data(), utf8Text.data() + utf8Text.size(), candidates);
}

} // namespace vrdx
