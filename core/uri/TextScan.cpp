//===- core/uri/TextScan.cpp - The pass that prepares a text for parsing --===//
#include "core/uri/TextScan.h"

#include "core/uri/CharacterTable.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrdx {

namespace {

// The 85 characters a URI text may hold: "%", the gen-delims, the sub-delims,
// "-._~", letters and digits.
const std::array<bool, 256>& uriBytes() {
  // One flag per byte value, so that the loop needs no range test.
  static const std::array<bool, 256> flags = [] {
    const CharacterTable table = makeCharacterTable("%:/?#[]@!$&'()*+,;=-._~");
    std::array<bool, 256> all{};
    for (size_t c = 0; c < 128; ++c)
      all[c] = table[c];
    return all;
  }();
  return flags;
}

// The low 8 bits of a code unit, as narrowing keeps them.
template <typename Char>
char narrowUnit(Char c) {
  return static_cast<char>(static_cast<uint32_t>(c) & 0xFFu);
}

// Continues \p scan over \p size code units; \p lastWasDot tells whether the
// character before \p in was a dot.
template <typename Char>
TextScan scanByCharacter(const Char* in, size_t size, char* out, TextScan scan, bool lastWasDot) {
  const std::array<bool, 256>& uri = uriBytes();
  for (size_t i = 0; i < size; ++i) {
    char c = narrowUnit(in[i]);
    if (c == '\\')
      c = '/';
    out[i] = c;
    scan.mAllUriCharacters &= uri[static_cast<unsigned char>(c)];
    // Every dot segment holds "./"; the rare text that has one is searched
    // again. A test for the whole "/./" here would chain every step to the
    // one before.
    scan.mMayHaveDotSegment |= lastWasDot && c == '/';
    lastWasDot = c == '.';
  }
  return scan;
}

#if defined(__SSE2__)

// Sixteen code units narrowed to their low bytes.
[[gnu::always_inline]] inline __m128i narrow16(const char* in) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

[[gnu::always_inline]] inline __m128i narrow16(const wchar_t* in) {
  static_assert(sizeof(wchar_t) == 4, "four wide characters per SSE2 register");
  const __m128i low = _mm_set1_epi32(0xFF);
  const auto* units = reinterpret_cast<const __m128i*>(in);
  // Masked first: the packs saturate, and the low byte is what counts.
  const __m128i first = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(units), low),
                                        _mm_and_si128(_mm_loadu_si128(units + 1), low));
  const __m128i second = _mm_packs_epi32(_mm_and_si128(_mm_loadu_si128(units + 2), low),
                                         _mm_and_si128(_mm_loadu_si128(units + 3), low));
  return _mm_packus_epi16(first, second);
}

__m128i equalTo(__m128i bytes, char c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

// All ones in the bytes that are no URI character. Backslashes are gone by
// now; the printable ASCII characters left out are the eight below.
[[gnu::always_inline]] inline __m128i notUriCharacters(__m128i bytes) {
  // Signed: bytes from 0x80 up count as below 0x21.
  __m128i bad = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x21)), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x7E)));
  bad = _mm_or_si128(bad, _mm_or_si128(equalTo(bytes, '"'), equalTo(bytes, '<')));
  bad = _mm_or_si128(bad, _mm_or_si128(equalTo(bytes, '>'), equalTo(bytes, '^')));
  bad = _mm_or_si128(bad, _mm_or_si128(equalTo(bytes, '`'), equalTo(bytes, '{')));
  return _mm_or_si128(bad, _mm_or_si128(equalTo(bytes, '|'), equalTo(bytes, '}')));
}

template <typename Char>
TextScan scanInBlocks(const Char* in, size_t size, char* out) {
  __m128i bad = _mm_setzero_si128();
  unsigned dotSlash = 0;
  unsigned dotBefore = 0; // 1 when the character before the block is a dot
  size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    __m128i bytes = narrow16(in + at);
    bytes = _mm_xor_si128(bytes, _mm_and_si128(equalTo(bytes, '\\'), _mm_set1_epi8('\\' ^ '/')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
    bad = _mm_or_si128(bad, notUriCharacters(bytes));
    const auto dots = static_cast<unsigned>(_mm_movemask_epi8(equalTo(bytes, '.')));
    const auto slashes = static_cast<unsigned>(_mm_movemask_epi8(equalTo(bytes, '/')));
    dotSlash |= ((dots << 1) | dotBefore) & slashes;
    dotBefore = dots >> 15;
  }
  TextScan scan;
  scan.mAllUriCharacters = _mm_movemask_epi8(bad) == 0;
  scan.mMayHaveDotSegment = dotSlash != 0;
  return scanByCharacter(in + at, size - at, out + at, scan, dotBefore != 0);
}

#endif

template <typename Char>
TextScan scanText(const Char* in, size_t size, char* out) {
#if defined(__SSE2__)
  return scanInBlocks(in, size, out);
#else
  return scanByCharacter(in, size, out, TextScan(), false);
#endif
}

} // namespace

TextScan narrowAndScan(const wchar_t* in, size_t size, char* out) {
  return scanText(in, size, out);
}

TextScan narrowAndScan(const char* in, size_t size, char* out) {
  return scanText(in, size, out);
}

TextScan narrowAndScanByCharacter(const wchar_t* in, size_t size, char* out) {
  return scanByCharacter(in, size, out, TextScan(), false);
}

TextScan narrowAndScanByCharacter(const char* in, size_t size, char* out) {
  return scanByCharacter(in, size, out, TextScan(), false);
}

} // namespace vrdx
