//===- core/decoders/CSVCandidateCounter.h - Candidates counted in bulk ---===//
#ifndef VRD_CORE_DECODERS_CSVCANDIDATECOUNTER_H
#define VRD_CORE_DECODERS_CSVCANDIDATECOUNTER_H

#include "core/decoders/CSVLineCounts.h"
#include "core/decoders/CharacterSearch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrdx::csv {

// What a character means to the layout walk; characters from 128 up are
// plain.
enum CharClass : uint8_t { kPlain = 0, kQuote = 1, kLineFeed = 2, kFirstCandidate = 3 };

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

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVCANDIDATECOUNTER_H
