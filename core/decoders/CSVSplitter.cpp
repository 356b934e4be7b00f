//===- core/decoders/CSVSplitter.cpp - Delimiter detection and CSV cells --===//
#include "core/decoders/CSVSplitter.h"

#include "util/RuntimeErrorST.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cwchar>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  void add(std::size_t candidate, uint64_t n) { mCurrent[candidate] += n; }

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

// What a character means to the walks below; characters from 128 up are
// plain.
enum CharClass : uint8_t { kPlain = 0, kQuote = 1, kLineFeed = 2, kFirstCandidate = 3 };

// Passes over the rest of a quoted field from \p p (just after the opening
// quote): a doubled quote is passed over, any other quote closes. Answers the
// position after the closing quote, or \p end.
static const wchar_t* skipQuoted(const wchar_t* p, const wchar_t* end) {
  for (;;) {
    p = std::wmemchr(p, L'"', static_cast<std::size_t>(end - p));
    if (p == nullptr)
      return end;
    if (end - p > 1 && p[1] == L'"') {
      p += 2;
      continue;
    }
    return p + 1;
  }
}

namespace {

// Counts the candidates of the text up to the next line feed or quote four
// characters at a time, one lane set per distinct candidate. Serves candidate
// lists of a few characters that are neither a line feed nor a quote (the
// standard list among them); others leave every character to the caller.
class CandidateCounter {
public:
  CandidateCounter(const std::array<uint8_t, kAsciiRange>& classes, const std::wstring& candidates) {
#if defined(__SSE2__)
    for (wchar_t c : candidates) {
      if (c == L'\n' || c == L'"')
        return;
      // A repeated candidate is counted where the class table puts it.
      const auto index = static_cast<std::size_t>(classes[static_cast<std::size_t>(c)] - kFirstCandidate);
      if (std::find(mIndex.begin(), mIndex.begin() + mSize, index) != mIndex.begin() + mSize)
        continue;
      if (mSize == kLanes)
        return;
      mWanted[mSize] = _mm_set1_epi32(static_cast<int>(c));
      mIndex[mSize++] = index;
    }
    for (std::size_t k = mSize; k < kLanes; ++k)
      mWanted[k] = _mm_setzero_si128();
    mUsable = true;
#else
    (void)classes;
    (void)candidates;
#endif
  }

  // Counts [p, q) into \p summary and answers q: the first line feed or quote
  // from \p p, \p end, or an earlier plain position. Counts nothing where the
  // list is not served.
  template <typename ClassOf>
  const wchar_t* count(const wchar_t* p, const wchar_t* end, const ClassOf& classOf, LineCountSummary& summary) const {
#if defined(__SSE2__)
    if (!mUsable)
      return p;
    const __m128i lineFeed = _mm_set1_epi32(L'\n');
    const __m128i quote = _mm_set1_epi32(L'"');
    __m128i lanes[kLanes];
    for (auto& lane : lanes)
      lane = _mm_setzero_si128();
    // Bounded so that no lane can overflow.
    const wchar_t* const limit = end - p > kMaxRun ? p + kMaxRun : end;
    const wchar_t* stop = nullptr;
    for (; limit - p >= 4; p += 4) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const int stops = _mm_movemask_ps(
          _mm_castsi128_ps(_mm_or_si128(_mm_cmpeq_epi32(chunk, lineFeed), _mm_cmpeq_epi32(chunk, quote))));
      if (stops != 0) {
        stop = p + __builtin_ctz(static_cast<unsigned>(stops));
        break;
      }
      for (std::size_t k = 0; k < kLanes; ++k)
        lanes[k] = _mm_sub_epi32(lanes[k], _mm_cmpeq_epi32(chunk, mWanted[k]));
    }
    for (std::size_t k = 0; k < mSize; ++k) {
      alignas(16) int32_t sums[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes[k]);
      summary.add(mIndex[k], uint64_t(uint32_t(sums[0])) + uint32_t(sums[1]) + uint32_t(sums[2]) + uint32_t(sums[3]));
    }
    // The characters of the last block before the stop, or of the tail.
    const wchar_t* const last = stop != nullptr ? stop : limit;
    for (; p != last; ++p) {
      const wchar_t c = *p;
      if (stop == nullptr && (c == L'\n' || c == L'"'))
        return p;
      const uint8_t type = classOf(c);
      if (type >= kFirstCandidate)
        summary.count(type - kFirstCandidate);
    }
    return p;
#else
    (void)end;
    (void)classOf;
    (void)summary;
    return p;
#endif
  }

private:
  static constexpr std::size_t kLanes = 6;
  static constexpr std::ptrdiff_t kMaxRun = std::ptrdiff_t(1) << 30;
#if defined(__SSE2__)
  __m128i mWanted[kLanes];
#endif
  std::array<std::size_t, kLanes> mIndex{};
  std::size_t mSize = 0;
  bool mUsable = false;
};

} // namespace

CSVLayout detectCSVLayout(const std::wstring& text, const std::wstring& candidates) {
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
  if (text.empty())
    return {L'\n', 0};

  const auto classOf = [&classes](wchar_t c) {
    return static_cast<uint32_t>(c) < kAsciiRange ? classes[static_cast<std::size_t>(c)] : uint8_t(kPlain);
  };
  LineCountSummary summary(candidates.size());
  const CandidateCounter counter(classes, candidates);
  const wchar_t* const begin = text.data();
  const wchar_t* const end = begin + text.size();
  for (const wchar_t* p = begin; p != end;) {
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
  return {chosen == kNoCandidate ? L'\n' : candidates[static_cast<std::size_t>(chosen)], summary.lines()};
}

namespace {

// The cells' texts, in blocks that never move, shared by every cell: one
// allocation per block of string objects instead of a control block per cell,
// and no block so large that each decode maps fresh pages for it. A string is
// built in place from its characters, so its slot is written once.
class CellStore {
public:
  static constexpr std::size_t kBlockSize = 2048;

  CellStore() = default;
  CellStore(const CellStore&) = delete;
  CellStore& operator=(const CellStore&) = delete;

  ~CellStore() {
    for (std::size_t b = 0; b < mBlocks.size(); ++b) {
      const std::size_t built = b + 1 == mBlocks.size() ? mUsed : kBlockSize;
      for (std::size_t i = 0; i < built; ++i)
        std::launder(reinterpret_cast<std::wstring*>(&mBlocks[b][i]))->~basic_string();
    }
  }

  const std::wstring* add(const wchar_t* first, const wchar_t* last) {
    if (mUsed == kBlockSize || mBlocks.empty()) {
      // Not value-initialised: each slot is written once, by its string.
      mBlocks.push_back(std::unique_ptr<Slot[]>(new Slot[kBlockSize]));
      mUsed = 0;
    }
    const std::wstring* text = new (&mBlocks.back()[mUsed]) std::wstring(first, last);
    ++mUsed;
    return text;
  }

private:
  struct Slot {
    alignas(std::wstring) unsigned char bytes[sizeof(std::wstring)];
  };
  std::vector<std::unique_ptr<Slot[]>> mBlocks;
  std::size_t mUsed = 0;
};

// The first of [p, end) equal to \p a, \p b or \p c, or \p end. Looks at four
// characters at a time where the target has SSE2 (every x86-64 does).
const wchar_t* findFirstOf(const wchar_t* p, const wchar_t* end, wchar_t a, wchar_t b, wchar_t c) {
#if defined(__SSE2__)
  static_assert(sizeof(wchar_t) == 4, "four wide characters per SSE2 register");
  const __m128i wantA = _mm_set1_epi32(static_cast<int>(a));
  const __m128i wantB = _mm_set1_epi32(static_cast<int>(b));
  const __m128i wantC = _mm_set1_epi32(static_cast<int>(c));
  for (; end - p >= 4; p += 4) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(chunk, wantA), _mm_cmpeq_epi32(chunk, wantB)),
                                      _mm_cmpeq_epi32(chunk, wantC));
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(hits));
    if (mask != 0)
      return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  while (p != end && *p != a && *p != b && *p != c)
    ++p;
  return p;
}

// How many characters of [p, end) equal \p a or \p b (counted once if both).
std::size_t countEither(const wchar_t* p, const wchar_t* end, wchar_t a, wchar_t b) {
  std::size_t count = 0;
#if defined(__SSE2__)
  const __m128i wantA = _mm_set1_epi32(static_cast<int>(a));
  const __m128i wantB = _mm_set1_epi32(static_cast<int>(b));
  // Each lane subtracts one per hit; summed before a lane could overflow.
  constexpr std::ptrdiff_t kRound = 4 * (1 << 20);
  while (end - p >= 4) {
    const wchar_t* const roundEnd = p + std::min<std::ptrdiff_t>(kRound, (end - p) & ~std::ptrdiff_t(3));
    __m128i lanes = _mm_setzero_si128();
    for (; p != roundEnd; p += 4) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_add_epi32(lanes, _mm_or_si128(_mm_cmpeq_epi32(chunk, wantA), _mm_cmpeq_epi32(chunk, wantB)));
    }
    alignas(16) int32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    count += static_cast<std::size_t>(-(int64_t(sums[0]) + sums[1] + sums[2] + sums[3]));
  }
#endif
  for (; p != end; ++p)
    count += (*p == a) | (*p == b);
  return count;
}

// Builds a cell that holds quotes, with the per-character rules: \p p is the
// cell's first character, \p quoteAt the first quote in it. Answers the
// position of the delimiter or line feed that ends the cell, or \p end.
const wchar_t* buildQuotedCell(const wchar_t* p, const wchar_t* quoteAt, const wchar_t* end, wchar_t delimiter,
                               std::wstring& cell) {
  cell.assign(p, quoteAt);
  bool quoted = false;
  bool atFieldStart = quoteAt == p;
  for (p = quoteAt; p != end; ++p) {
    const wchar_t c = *p;
    if (c == L'\n') {
      if (!quoted)
        return p;
    } else if (c == L'"') {
      if (quoted) {
        if (end - p > 1 && p[1] == L'"') {
          cell.push_back(L'"');
          ++p;
        } else {
          quoted = false;
        }
      } else if (atFieldStart) {
        quoted = true;
        atFieldStart = false;
      }
    } else if (c == delimiter && !quoted) {
      return p;
    } else {
      cell.push_back(c);
      atFieldStart = false;
    }
  }
  return end;
}

} // namespace

namespace {

// Remembers recent cell texts by a hash of their characters, so that equal
// cells share one string: tables repeat values a lot, and each string saved
// is an allocation and a release saved. Direct-mapped: a colliding text
// replaces the older one, so the memory and the cost per cell stay fixed.
class RecentCells {
public:
  RecentCells() { mSlots.fill(Slot{nullptr, 0}); }

  // The remembered string equal to [first, last), or null; \p slot receives
  // where to remember a new one.
  const std::wstring* find(const wchar_t* first, const wchar_t* last, const std::wstring**& slot) {
    const auto length = static_cast<std::size_t>(last - first);
    uint64_t hash = length;
    const wchar_t* p = first;
    for (; last - p >= 2; p += 2)
      hash = (hash ^ (static_cast<uint32_t>(p[0]) | (uint64_t(static_cast<uint32_t>(p[1])) << 32))) *
             0x9E3779B97F4A7C15ull;
    if (p != last)
      hash = (hash ^ static_cast<uint32_t>(*p)) * 0x9E3779B97F4A7C15ull;
    Slot& entry = mSlots[(hash >> 40) & (kSlots - 1)];
    slot = &entry.text;
    // The hash kept beside the string spares loading strings that differ.
    const auto tag = static_cast<uint32_t>(hash);
    const bool same = entry.text != nullptr && entry.tag == tag && entry.text->size() == length &&
                      std::wmemcmp(entry.text->data(), first, length) == 0;
    entry.tag = tag;
    return same ? entry.text : nullptr;
  }

private:
  struct Slot {
    const std::wstring* text;
    uint32_t tag;
  };
  static constexpr std::size_t kSlots = 4096;
  std::array<Slot, kSlots> mSlots;
};

// libstdc++ keeps up to 3 wide characters inside the string object: such
// cells cost no allocation, and sharing them saves nothing.
constexpr std::size_t kInlineLength = 3;

} // namespace

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(const std::wstring& text, wchar_t delimiter) {
  const wchar_t* const begin = text.data();
  const wchar_t* const end = begin + text.size();
  // Every cell ends at a delimiter or a line feed, or at the end: a bound that
  // saves the regrowth of millions of entries in large tables.
  const std::size_t bound = 1 + countEither(begin, end, delimiter, L'\n');
  std::vector<std::shared_ptr<const std::wstring>> cells;
  cells.reserve(bound);

  // Each cell shares the store's ownership instead of a block of its own.
  auto store = std::make_shared<CellStore>();
  const std::shared_ptr<const CellStore> owner = store;
  RecentCells recent;
  std::wstring quotedCell;
  for (const wchar_t* p = begin;;) {
    // Up to the cell's end or its first quote; a cell without quotes is its
    // characters as they stand.
    const wchar_t* q = findFirstOf(p, end, delimiter, L'\n', L'"');
    const wchar_t* first = p;
    const wchar_t* last = q;
    if (q != end && *q == L'"') {
      q = buildQuotedCell(p, q, end, delimiter, quotedCell);
      first = quotedCell.data();
      last = first + quotedCell.size();
    }
    const std::wstring* cell = nullptr;
    if (static_cast<std::size_t>(last - first) <= kInlineLength) {
      cell = store->add(first, last);
    } else {
      const std::wstring** slot = nullptr;
      cell = recent.find(first, last, slot);
      if (cell == nullptr)
        *slot = cell = store->add(first, last);
    }
    cells.emplace_back(owner, cell);
    if (q == end)
      break;
    p = q + 1;
  }
  return cells;
}

} // namespace vrdx
