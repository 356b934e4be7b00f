//===- core/decoders/CSVSplitter.cpp - Delimiter detection and CSV cells --===//
#include "core/decoders/CSVSplitter.h"

#include "util/RuntimeErrorST.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vrdx {

const std::wstring kCSVDelimiterCandidates = L",; \t=";

namespace {

constexpr std::size_t kAsciiRange = 128;
constexpr int kNoCandidate = -1;

// The candidate counts of the first line and, per candidate, whether every
// later line has the same count. Keeps the walk free of per-line storage.
class LineCountSummary {
public:
  explicit LineCountSummary(std::size_t candidateCount)
      : mFirst(candidateCount, 0), mCurrent(candidateCount, 0), mConsistent(candidateCount, true) {}

  void count(std::size_t candidate) { ++mCurrent[candidate]; }

  void closeLine() {
    if (mLines == 0)
      mFirst = mCurrent;
    for (std::size_t c = 0; c < mCurrent.size(); ++c) {
      mConsistent[c] = mConsistent[c] && mCurrent[c] == mFirst[c];
      mCurrent[c] = 0;
    }
    ++mLines;
  }

  uint64_t lines() const { return mLines; }

  // With one line the most frequent candidate (the earlier on ties), with more
  // the first one counted equally and non-zero on every line; else -1.
  int choose() const {
    if (mLines == 1) {
      std::size_t best = 0;
      for (std::size_t c = 1; c < mFirst.size(); ++c) {
        if (mFirst[c] > mFirst[best])
          best = c;
      }
      return !mFirst.empty() && mFirst[best] > 0 ? static_cast<int>(best) : kNoCandidate;
    }
    for (std::size_t c = 0; c < mFirst.size(); ++c) {
      if (mConsistent[c] && mFirst[c] > 0)
        return static_cast<int>(c);
    }
    return kNoCandidate;
  }

private:
  std::vector<uint64_t> mFirst;
  std::vector<uint64_t> mCurrent;
  std::vector<bool> mConsistent;
  uint64_t mLines = 0;
};

} // namespace

CSVLayout detectCSVLayout(const std::wstring& text, const std::wstring& candidates) {
  // Candidate index by character, so that the walk costs one look-up per unit.
  std::array<int, kAsciiRange> candidateIndex;
  candidateIndex.fill(kNoCandidate);
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    const wchar_t candidate = candidates[c];
    if (candidate < 0 || static_cast<std::size_t>(candidate) >= kAsciiRange)
      throw util::RuntimeErrorST("unexpected delimiter candidate!");
    candidateIndex[static_cast<std::size_t>(candidate)] = static_cast<int>(c);
  }
  if (text.empty())
    return {L'\n', 0};

  LineCountSummary summary(candidates.size());
  bool quoted = false;
  bool atFieldStart = true;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const wchar_t c = text[i];
    if (quoted) {
      if (c == L'"') {
        if (i + 1 < size && text[i + 1] == L'"')
          ++i;
        else
          quoted = false;
      }
      continue;
    }
    if (c == L'"') {
      if (atFieldStart) {
        quoted = true;
        atFieldStart = false;
      }
      continue;
    }
    const int candidate = (c >= 0 && static_cast<std::size_t>(c) < kAsciiRange)
                              ? candidateIndex[static_cast<std::size_t>(c)]
                              : kNoCandidate;
    if (candidate != kNoCandidate) {
      summary.count(static_cast<std::size_t>(candidate));
      atFieldStart = true;
    } else if (c == L'\n') {
      summary.closeLine();
      atFieldStart = true;
    } else {
      atFieldStart = false;
    }
  }
  summary.closeLine();
  const int chosen = summary.choose();
  return {chosen == kNoCandidate ? L'\n' : candidates[static_cast<std::size_t>(chosen)], summary.lines()};
}

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(const std::wstring& text, wchar_t delimiter) {
  std::vector<std::shared_ptr<const std::wstring>> cells;
  // Every cell ends at a delimiter or a line feed, or at the end: a bound that
  // saves the regrowth of millions of entries in large tables.
  cells.reserve(1 + static_cast<std::size_t>(std::count_if(
                        text.begin(), text.end(), [delimiter](wchar_t c) { return c == delimiter || c == L'\n'; })));
  std::wstring cell;
  bool quoted = false;
  bool atFieldStart = true;
  auto endCell = [&]() {
    cells.push_back(std::make_shared<const std::wstring>(cell));
    cell.clear();
    atFieldStart = true;
  };
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const wchar_t c = text[i];
    if (c == L'\n') {
      if (!quoted)
        endCell();
    } else if (c == L'"') {
      if (quoted) {
        if (i + 1 < size && text[i + 1] == L'"') {
          cell.push_back(L'"');
          ++i;
        } else {
          quoted = false;
        }
      } else if (atFieldStart) {
        quoted = true;
        atFieldStart = false;
      }
    } else if (c == delimiter && !quoted) {
      endCell();
    } else {
      cell.push_back(c);
      atFieldStart = false;
    }
  }
  endCell();
  return cells;
}

} // namespace vrdx
