//===- core/decoders/CharacterSearch.h - Characters found in bulk ---------===//
#ifndef VRD_CORE_DECODERS_CHARACTERSEARCH_H
#define VRD_CORE_DECODERS_CHARACTERSEARCH_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrdx::csv {

// Characters below it are ASCII, the only ones the CSV rules look at.
constexpr std::size_t kAsciiRange = 128;

inline const wchar_t* findUnit(const wchar_t* p, const wchar_t* end, wchar_t c) {
  return std::wmemchr(p, c, static_cast<std::size_t>(end - p));
}

inline const char* findUnit(const char* p, const char* end, char c) {
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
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

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CHARACTERSEARCH_H
