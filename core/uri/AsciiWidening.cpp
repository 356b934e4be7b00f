//===- core/uri/AsciiWidening.cpp - Narrow ASCII text made wide in blocks -===//
#include "core/uri/AsciiWidening.h"

#include <cwchar>

#if defined(__SSE2__) && WCHAR_MAX > 0xFFFF
#include <emmintrin.h>
#define VRD_WIDEN_IN_BLOCKS 1
#endif

namespace vrdx {

bool widenAsciiByByte(const char* in, size_t size, wchar_t* out) {
  bool ascii = true;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(in[i]);
    ascii &= byte != 0 && byte < 0x80;
    out[i] = static_cast<wchar_t>(byte);
  }
  return ascii;
}

#ifdef VRD_WIDEN_IN_BLOCKS

namespace {

// The high bit of a byte is set where the byte is 0 or from 0x80 up.
__m128i notAscii(__m128i bytes) {
  return _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
}

// The low eight bytes of \p bytes as eight wide characters.
void widenLow8(__m128i bytes, wchar_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i units = _mm_unpacklo_epi8(bytes, zero);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(units, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(units, zero));
}

void widen16(__m128i bytes, wchar_t* out) {
  widenLow8(bytes, out);
  widenLow8(_mm_unpackhi_epi64(bytes, bytes), out + 8);
}

} // namespace

bool widenAscii(const char* in, size_t size, wchar_t* out) {
  // URI components are mostly a few to a hundred bytes: blocks that overlap
  // at the end cover any size from eight without a loop per byte.
  if (size < 8)
    return widenAsciiByByte(in, size, out);
  if (size < 16) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + size - 8));
    widenLow8(first, out);
    widenLow8(last, out + size - 8);
    // The loads leave the high eight bytes zero: only the low ones count.
    return (_mm_movemask_epi8(_mm_or_si128(notAscii(first), notAscii(last))) & 0xFF) == 0;
  }
  __m128i seen = _mm_setzero_si128();
  size_t at = 0;
  for (; at + 16 <= size; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    widen16(bytes, out + at);
    seen = _mm_or_si128(seen, notAscii(bytes));
  }
  if (at < size) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size - 16));
    widen16(bytes, out + size - 16);
    seen = _mm_or_si128(seen, notAscii(bytes));
  }
  return _mm_movemask_epi8(seen) == 0;
}

#else

bool widenAscii(const char* in, size_t size, wchar_t* out) {
  return widenAsciiByByte(in, size, out);
}

#endif

} // namespace vrdx
