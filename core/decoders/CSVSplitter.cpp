//===- core/decoders/CSVSplitter.cpp - Delimiter detection and CSV cells --===//
#include "core/decoders/CSVSplitter.h"

#include "util/RuntimeErrorST.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <new>
#include <type_traits>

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
      mConsistent[c] &= static_cast<uint8_t>(mCurrent[c] == mFirst[c]);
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
  // Bytes rather than bits: this is read and written once a line.
  std::vector<uint8_t> mConsistent;
  uint64_t mLines = 0;
};

// What a character means to the walks below; characters from 128 up are
// plain.
enum CharClass : uint8_t { kPlain = 0, kQuote = 1, kLineFeed = 2, kFirstCandidate = 3 };

// The walks below run over wide characters or over the bytes of cleaned
// UTF-8. In the latter every character they look at is one byte below 128 and
// every byte of other characters is from 128 up, so both walks see the same
// structure and differ only in how a cell's characters become its string.
template <typename CharT> inline std::size_t unitOf(CharT c) {
  return static_cast<std::make_unsigned_t<CharT>>(c);
}

inline const wchar_t* findUnit(const wchar_t* p, const wchar_t* end, wchar_t c) {
  return std::wmemchr(p, c, static_cast<std::size_t>(end - p));
}

inline const char* findUnit(const char* p, const char* end, char c) {
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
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

#if defined(__SSE2__)
// One SSE2 register of characters: four wide characters or sixteen bytes.
// Comparisons give a lane of all ones per hit; counters add one per hit and
// lane, and hold kMaxRounds hits before they could overflow.
template <typename CharT> struct Lanes;

template <> struct Lanes<wchar_t> {
  static_assert(sizeof(wchar_t) == 4, "four wide characters per SSE2 register");
  static constexpr std::ptrdiff_t kWidth = 4;
  static constexpr std::ptrdiff_t kMaxRounds = std::ptrdiff_t(1) << 20;
  static __m128i splat(wchar_t c) { return _mm_set1_epi32(static_cast<int>(c)); }
  static __m128i equal(__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); }
  // One bit per character, the first character in bit 0.
  static unsigned bits(__m128i hits) { return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hits))); }
  static __m128i count(__m128i counters, __m128i hits) { return _mm_sub_epi32(counters, hits); }
  static uint64_t total(__m128i counters) {
    alignas(16) uint32_t sums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), counters);
    return uint64_t(sums[0]) + sums[1] + sums[2] + sums[3];
  }
  // All ones in the lanes of the first \p n characters.
  static __m128i firstLanes(unsigned n) {
    return _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(n)));
  }
};

template <> struct Lanes<char> {
  static constexpr std::ptrdiff_t kWidth = 16;
  static constexpr std::ptrdiff_t kMaxRounds = 255;
  static __m128i splat(char c) { return _mm_set1_epi8(c); }
  static __m128i equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
  static unsigned bits(__m128i hits) { return static_cast<unsigned>(_mm_movemask_epi8(hits)); }
  static __m128i count(__m128i counters, __m128i hits) { return _mm_sub_epi8(counters, hits); }
  static uint64_t total(__m128i counters) {
    alignas(16) uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_sad_epu8(counters, _mm_setzero_si128()));
    return sums[0] + sums[1];
  }
  static __m128i firstLanes(unsigned n) {
    return _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                          _mm_set1_epi8(static_cast<char>(n)));
  }
};

template <typename CharT> inline __m128i loadLanes(const CharT* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// Counts the candidates of the text up to the next line feed or quote a
// register of characters at a time, one lane set per distinct candidate.
// Serves candidate lists of a few characters that are neither a line feed nor
// a quote (the standard list among them); others leave every character to the
// caller.
template <typename CharT> class CandidateCounter {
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
      mWanted[mSize] = Lanes<CharT>::splat(static_cast<CharT>(c));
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
  const CharT* count(const CharT* p, const CharT* end, const ClassOf& classOf, LineCountSummary& summary) const {
#if defined(__SSE2__)
    using L = Lanes<CharT>;
    if (!mUsable)
      return p;
    const __m128i lineFeed = L::splat(CharT('\n'));
    const __m128i quote = L::splat(CharT('"'));
    __m128i lanes[kLanes];
    for (auto& lane : lanes)
      lane = _mm_setzero_si128();
    // Bounded so that no lane can overflow.
    constexpr std::ptrdiff_t kMaxRun = L::kWidth * L::kMaxRounds;
    const CharT* const limit = end - p > kMaxRun ? p + kMaxRun : end;
    const CharT* stop = nullptr;
    for (; limit - p >= L::kWidth; p += L::kWidth) {
      const __m128i chunk = loadLanes(p);
      const unsigned stops = L::bits(_mm_or_si128(L::equal(chunk, lineFeed), L::equal(chunk, quote)));
      if (stops != 0) {
        // Only the characters before the stop count.
        const auto before = static_cast<unsigned>(__builtin_ctz(stops));
        const __m128i counted = L::firstLanes(before);
        for (std::size_t k = 0; k < kLanes; ++k)
          lanes[k] = L::count(lanes[k], _mm_and_si128(counted, L::equal(chunk, mWanted[k])));
        stop = p + before;
        break;
      }
      for (std::size_t k = 0; k < kLanes; ++k)
        lanes[k] = L::count(lanes[k], L::equal(chunk, mWanted[k]));
    }
    for (std::size_t k = 0; k < mSize; ++k)
      summary.add(mIndex[k], L::total(lanes[k]));
    if (stop != nullptr)
      return stop;
    // The tail shorter than a register, or up to the bound.
    for (; p != limit; ++p) {
      const CharT c = *p;
      if (c == CharT('\n') || c == CharT('"'))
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
#if defined(__SSE2__)
  __m128i mWanted[kLanes];
#endif
  std::array<std::size_t, kLanes> mIndex{};
  std::size_t mSize = 0;
  bool mUsable = false;
};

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
    return {L'\n', 0};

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
  return {chosen == kNoCandidate ? L'\n' : candidates[static_cast<std::size_t>(chosen)], summary.lines()};
}

} // namespace

CSVLayout detectCSVLayout(std::wstring_view text, const std::wstring& candidates) {
  return detectLayout(text.data(), text.data() + text.size(), candidates);
}

CSVLayout detectCSVLayout(std::string_view utf8Text, const std::wstring& candidates) {
  return detectLayout(utf8Text.data(), utf8Text.data() + utf8Text.size(), candidates);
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

  // A string made of the characters from \p first to \p last, which may be
  // any iterators that std::wstring's range constructor takes.
  template <typename Iterator> const std::wstring* add(Iterator first, Iterator last) {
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

// The first of [p, end) equal to \p a, \p b or \p c, or \p end. Looks at a
// register of characters at a time where the target has SSE2 (every x86-64
// does).
template <typename CharT> const CharT* findFirstOf(const CharT* p, const CharT* end, CharT a, CharT b, CharT c) {
#if defined(__SSE2__)
  using L = Lanes<CharT>;
  const __m128i wantA = L::splat(a);
  const __m128i wantB = L::splat(b);
  const __m128i wantC = L::splat(c);
  for (; end - p >= L::kWidth; p += L::kWidth) {
    const __m128i chunk = loadLanes(p);
    const unsigned hits =
        L::bits(_mm_or_si128(_mm_or_si128(L::equal(chunk, wantA), L::equal(chunk, wantB)), L::equal(chunk, wantC)));
    if (hits != 0)
      return p + __builtin_ctz(hits);
  }
#endif
  while (p != end && *p != a && *p != b && *p != c)
    ++p;
  return p;
}

// How many characters of [p, end) equal \p a or \p b (counted once if both).
template <typename CharT> std::size_t countEither(const CharT* p, const CharT* end, CharT a, CharT b) {
  std::size_t count = 0;
#if defined(__SSE2__)
  using L = Lanes<CharT>;
  const __m128i wantA = L::splat(a);
  const __m128i wantB = L::splat(b);
  while (end - p >= L::kWidth) {
    // Summed before a lane could overflow.
    const std::ptrdiff_t whole = (end - p) / L::kWidth * L::kWidth;
    const CharT* const roundEnd = p + std::min(L::kWidth * L::kMaxRounds, whole);
    __m128i lanes = _mm_setzero_si128();
    for (; p != roundEnd; p += L::kWidth) {
      const __m128i chunk = loadLanes(p);
      lanes = L::count(lanes, _mm_or_si128(L::equal(chunk, wantA), L::equal(chunk, wantB)));
    }
    count += static_cast<std::size_t>(L::total(lanes));
  }
#endif
  for (; p != end; ++p)
    count += (*p == a) | (*p == b);
  return count;
}

// Builds a cell that holds quotes, with the per-character rules: \p p is the
// cell's first character, \p quoteAt the first quote in it. Answers the
// position of the delimiter or line feed that ends the cell, or \p end.
template <typename CharT>
const CharT* buildQuotedCell(const CharT* p, const CharT* quoteAt, const CharT* end, CharT delimiter,
                             std::basic_string<CharT>& cell) {
  cell.assign(p, quoteAt);
  bool quoted = false;
  bool atFieldStart = quoteAt == p;
  for (p = quoteAt; p != end; ++p) {
    const CharT c = *p;
    if (c == CharT('\n')) {
      if (!quoted)
        return p;
    } else if (c == CharT('"')) {
      if (quoted) {
        if (end - p > 1 && p[1] == CharT('"')) {
          cell.push_back(CharT('"'));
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

// The bytes at \p p as one unaligned word.
template <typename Word> inline Word loadWord(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}

// libstdc++ keeps up to 3 wide characters inside the string object: such
// cells cost no allocation, and sharing them saves nothing.
constexpr std::size_t kInlineLength = 3;

// Tells, column by column, whether looking up recent cells pays. A column of
// values that rarely repeat (measures, ids, names) would pay a hash and a
// cache miss per cell for nothing, and push the cells of the columns that do
// repeat out of the cache. Such a column is left out for a while, then tried
// again: a file may change what a column holds further down.
class ColumnRepeats {
public:
  bool worthLookingUp(std::size_t column) {
    Column& state = mColumns[std::min(column, kColumns - 1)];
    if (state.pausedFor == 0)
      return true;
    --state.pausedFor;
    return false;
  }

  void lookedUp(std::size_t column, bool found) {
    Column& state = mColumns[std::min(column, kColumns - 1)];
    state.found += found ? 1 : 0;
    if (++state.lookUps < kWindow)
      return;
    if (state.found < kWindow / kRareShare)
      state.pausedFor = kPause;
    state.lookUps = 0;
    state.found = 0;
  }

private:
  // Columns past the last share its figures.
  static constexpr std::size_t kColumns = 64;
  // Look-ups judged at a time; a column that found fewer than one in
  // kRareShare of them skips the next kPause cells.
  static constexpr uint32_t kWindow = 64;
  static constexpr uint32_t kRareShare = 8;
  static constexpr uint32_t kPause = 1024;

  struct Column {
    uint32_t lookUps = 0;
    uint32_t found = 0;
    uint32_t pausedFor = 0;
  };
  std::array<Column, kColumns> mColumns{};
};

// Remembers recent cell texts by a hash of their characters, so that equal
// cells share one string: tables repeat values a lot, and each string saved
// is an allocation and a release saved. Direct-mapped: a colliding text
// replaces the older one, so the memory and the cost per cell stay fixed.
// Each entry keeps where its characters were last seen, which must outlive
// the cache.
template <typename CharT> class RecentCells {
public:
  // Longer cells are rarely repeated and are not remembered.
  static constexpr std::size_t kLongest = 1024;

  // Room for about \p cellBound cells, so that a small table does not pay
  // for the table of a large one.
  explicit RecentCells(std::size_t cellBound) {
    std::size_t slots = kMinSlots;
    while (slots < kMaxSlots && slots < cellBound)
      slots *= 2;
    mSlots.assign(slots, Slot{nullptr, nullptr, 0, 0});
  }

  // Whether the characters a cell is made of stay in place while cells are
  // made, or are overwritten (a quoted cell's buffer).
  enum class Source { kStays, kOverwritten };

  // The remembered string of the characters [first, last), a cell of
  // \p column, or the one that \p make answers, then remembered. A wide cell
  // made from characters that are overwritten is remembered by the characters
  // of its own string.
  template <typename Make>
  const std::wstring* findOrMake(const CharT* first, const CharT* last, std::size_t column, Source source,
                                 const Make& make) {
    if (static_cast<std::size_t>(last - first) <= kInlineLength || !mColumns.worthLookingUp(column))
      return make();
    Slot* slot = nullptr;
    const std::wstring* known = find(first, last, slot);
    mColumns.lookedUp(column, known != nullptr);
    if (known != nullptr) {
      // The next look-up compares with this copy, which is still in the
      // cache; the first one may lie megabytes back.
      if (source == Source::kStays)
        slot->source = first;
      return known;
    }
    const std::wstring* cell = make();
    if (slot != nullptr) {
      slot->text = cell;
      if (source == Source::kOverwritten) {
        if constexpr (std::is_same_v<CharT, wchar_t>)
          slot->source = cell->data();
        else
          slot->text = nullptr;
      }
    }
    return cell;
  }

private:
  struct Slot {
    const CharT* source;
    const std::wstring* text;
    uint32_t length;
    uint32_t tag;
  };

  // The remembered string made of the characters [first, last), or null;
  // \p slot receives where to remember a new one, or null.
  const std::wstring* find(const CharT* first, const CharT* last, Slot*& slot) {
    const auto length = static_cast<std::size_t>(last - first);
    slot = nullptr;
    if (length > kLongest)
      return nullptr;
    const uint64_t hash = spread(hashOf(first, length));
    Slot& entry = mSlots[(hash >> 40) & (mSlots.size() - 1)];
    slot = &entry;
    // The hash kept beside the source spares comparing texts that differ.
    const auto tag = static_cast<uint32_t>(hash);
    const bool same =
        entry.text != nullptr && entry.tag == tag && entry.length == length && sameUnits(entry.source, first, length);
    if (same)
      return entry.text;
    entry = Slot{first, nullptr, static_cast<uint32_t>(length), tag};
    return nullptr;
  }

  static uint64_t mix(uint64_t hash, uint64_t word) { return (hash ^ word) * 0x9E3779B97F4A7C15ull; }

  // A product only carries the bits of a word upwards, so the slot and the
  // tag, taken from the middle and the low bits, would not see the last
  // characters of a cell: "kind1" and "kind2" would keep evicting each other.
  // Folding the high bits down lets every character reach both.
  static uint64_t spread(uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
  }

  // Eight bytes of characters per step.
  static uint64_t hashOf(const wchar_t* p, std::size_t length) {
    uint64_t hash = length;
    const wchar_t* const last = p + length;
    for (; last - p >= 2; p += 2)
      hash = mix(hash, static_cast<uint32_t>(p[0]) | (uint64_t(static_cast<uint32_t>(p[1])) << 32));
    if (p != last)
      hash = mix(hash, static_cast<uint32_t>(*p));
    return hash;
  }

  static uint64_t hashOf(const char* p, std::size_t length) {
    uint64_t hash = length;
    if (length >= 8) {
      // The last word may overlap the one before it.
      const char* const lastWord = p + length - 8;
      for (; p < lastWord; p += 8)
        hash = mix(hash, loadWord<uint64_t>(p));
      return mix(hash, loadWord<uint64_t>(lastWord));
    }
    if (length >= 4)
      return mix(hash, loadWord<uint32_t>(p) | (uint64_t(loadWord<uint32_t>(p + length - 4)) << 32));
    if (length > 0) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(p);
      hash = mix(hash, bytes[0] | (uint32_t(bytes[length / 2]) << 8) | (uint32_t(bytes[length - 1]) << 16));
    }
    return hash;
  }

  static bool sameUnits(const wchar_t* a, const wchar_t* b, std::size_t length) {
    return std::wmemcmp(a, b, length) == 0;
  }

  // Inline for the short cells that are the rule; a call costs more than
  // their comparison.
  static bool sameUnits(const char* a, const char* b, std::size_t length) {
    if (length >= 8) {
      for (std::size_t i = 0; i + 8 < length; i += 8) {
        if (loadWord<uint64_t>(a + i) != loadWord<uint64_t>(b + i))
          return false;
      }
      return loadWord<uint64_t>(a + length - 8) == loadWord<uint64_t>(b + length - 8);
    }
    if (length >= 4)
      return loadWord<uint32_t>(a) == loadWord<uint32_t>(b) &&
             loadWord<uint32_t>(a + length - 4) == loadWord<uint32_t>(b + length - 4);
    for (std::size_t i = 0; i < length; ++i) {
      if (a[i] != b[i])
        return false;
    }
    return true;
  }

  static constexpr std::size_t kMinSlots = 16;
  static constexpr std::size_t kMaxSlots = 4096;
  std::vector<Slot> mSlots;
  ColumnRepeats mColumns;
};

// Makes the strings of cells from wide characters.
class WideCellMaker {
public:
  WideCellMaker(CellStore& store, std::size_t cellBound) : mStore(store), mRecent(cellBound) {}

  // A cell of \p column made of the characters [first, last), which stay in
  // place while cells are made.
  const std::wstring* fromText(const wchar_t* first, const wchar_t* last, std::size_t column) {
    return mRecent.findOrMake(first, last, column, RecentCells<wchar_t>::Source::kStays,
                              [&] { return mStore.add(first, last); });
  }

  // A cell of \p column made of \p characters, which the caller will
  // overwrite.
  const std::wstring* fromBuffer(const std::wstring& characters, std::size_t column) {
    const wchar_t* const first = characters.data();
    const wchar_t* const last = first + characters.size();
    return mRecent.findOrMake(first, last, column, RecentCells<wchar_t>::Source::kOverwritten,
                              [&] { return mStore.add(first, last); });
  }

private:
  CellStore& mStore;
  RecentCells<wchar_t> mRecent;
};

// The characters of cleaned UTF-8 (one to three bytes each, validated) one by
// one, for std::wstring's range constructor.
class CleanUTF8Iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = wchar_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const wchar_t*;
  using reference = wchar_t;

  explicit CleanUTF8Iterator(const char* p) : mP(reinterpret_cast<const unsigned char*>(p)) {}

  wchar_t operator*() const {
    const unsigned lead = mP[0];
    if (lead < 0x80)
      return static_cast<wchar_t>(lead);
    if (lead < 0xE0)
      return static_cast<wchar_t>(((lead & 0x1Fu) << 6) | (mP[1] & 0x3Fu));
    return static_cast<wchar_t>(((lead & 0x0Fu) << 12) | ((mP[1] & 0x3Fu) << 6) | (mP[2] & 0x3Fu));
  }
  CleanUTF8Iterator& operator++() {
    const unsigned lead = mP[0];
    mP += lead < 0x80 ? 1 : (lead < 0xE0 ? 2 : 3);
    return *this;
  }
  CleanUTF8Iterator operator++(int) {
    CleanUTF8Iterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CleanUTF8Iterator& other) const { return mP == other.mP; }
  bool operator!=(const CleanUTF8Iterator& other) const { return mP != other.mP; }

private:
  const unsigned char* mP;
};

// Whether [first, last) holds only bytes below 128.
inline bool isAscii(const char* first, const char* last) {
  const auto length = static_cast<std::size_t>(last - first);
  uint64_t high = 0;
  if (length >= 8) {
    for (const char* p = first; p < last - 8; p += 8)
      high |= loadWord<uint64_t>(p);
    high |= loadWord<uint64_t>(last - 8);
  } else if (length >= 4) {
    high = loadWord<uint32_t>(first) | loadWord<uint32_t>(last - 4);
  } else {
    for (const char* p = first; p != last; ++p)
      high |= static_cast<unsigned char>(*p);
  }
  return (high & 0x8080808080808080ull) == 0;
}

// Makes the strings of cells from cleaned UTF-8.
class UTF8CellMaker {
public:
  UTF8CellMaker(CellStore& store, std::size_t cellBound)
      : mStore(store), mRecent(cellBound), mDecoded(store, cellBound) {}

  // A cell of \p column made of the bytes [first, last), which stay in place
  // while cells are made.
  const std::wstring* fromText(const char* first, const char* last, std::size_t column) {
    return mRecent.findOrMake(first, last, column, RecentCells<char>::Source::kStays, [&] { return add(first, last); });
  }

  // A cell of \p column made of \p bytes, which the caller will overwrite:
  // remembered by its decoded characters.
  const std::wstring* fromBuffer(const std::string& bytes, std::size_t column) {
    const char* const first = bytes.data();
    const char* const last = first + bytes.size();
    mCharacters.assign(CleanUTF8Iterator(first), CleanUTF8Iterator(last));
    return mDecoded.fromBuffer(mCharacters, column);
  }

private:
  const std::wstring* add(const char* first, const char* last) {
    // ASCII bytes widen one to one, and the string's copy loop widens them
    // without decoding.
    if (isAscii(first, last))
      return mStore.add(reinterpret_cast<const unsigned char*>(first), reinterpret_cast<const unsigned char*>(last));
    return mStore.add(CleanUTF8Iterator(first), CleanUTF8Iterator(last));
  }

  CellStore& mStore;
  RecentCells<char> mRecent;
  WideCellMaker mDecoded;
  std::wstring mCharacters;
};

template <typename CharT> struct CellMakerFor;
template <> struct CellMakerFor<wchar_t> { using Type = WideCellMaker; };
template <> struct CellMakerFor<char> { using Type = UTF8CellMaker; };

template <typename CharT>
std::vector<std::shared_ptr<const std::wstring>> splitCells(const CharT* begin, const CharT* end, CharT delimiter) {
  // Every cell ends at a delimiter or a line feed, or at the end: a bound that
  // saves the regrowth of millions of entries in large tables.
  const std::size_t bound = 1 + countEither(begin, end, delimiter, CharT('\n'));
  std::vector<std::shared_ptr<const std::wstring>> cells;
  cells.reserve(bound);

  // Each cell shares the store's ownership instead of a block of its own.
  auto store = std::make_shared<CellStore>();
  const std::shared_ptr<const CellStore> owner = store;
  typename CellMakerFor<CharT>::Type maker(*store, bound);
  std::basic_string<CharT> quotedCell;
  // Counted from 0 after each line feed.
  std::size_t column = 0;
  for (const CharT* p = begin;;) {
    // Up to the cell's end or its first quote; a cell without quotes is its
    // characters as they stand.
    const CharT* q = findFirstOf(p, end, delimiter, CharT('\n'), CharT('"'));
    const std::wstring* cell = nullptr;
    if (q != end && *q == CharT('"')) {
      q = buildQuotedCell(p, q, end, delimiter, quotedCell);
      cell = maker.fromBuffer(quotedCell, column);
    } else {
      cell = maker.fromText(p, q, column);
    }
    cells.emplace_back(owner, cell);
    if (q == end)
      break;
    column = *q == CharT('\n') ? 0 : column + 1;
    p = q + 1;
  }
  return cells;
}

} // namespace

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::wstring_view text, wchar_t delimiter) {
  return splitCells(text.data(), text.data() + text.size(), delimiter);
}

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::string_view utf8Text, wchar_t delimiter) {
  if (delimiter < 0 || static_cast<std::size_t>(delimiter) >= kAsciiRange)
    throw util::RuntimeErrorST("unexpected delimiter candidate!");
  return splitCells(utf8Text.data(), utf8Text.data() + utf8Text.size(), static_cast<char>(delimiter));
}

} // namespace vrdx
