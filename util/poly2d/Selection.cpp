//===- util/poly2d/Selection.cpp - Bit masks selecting column elements ---===//
#include "util/poly2d/Selection.h"

namespace util {
namespace poly2d {

// Counts and searches bits in a mask of 64-bit words, where the lowest bit of the first word is
// position 0. Both searches share findNext, and bits from n on are neither counted nor returned.
size_t countSelected(const uint64_t* mask, size_t n) {
  const size_t full = n / 64;
  size_t count = 0;
  for (size_t w = 0; w < full; ++w)
    count += static_cast<size_t>(__builtin_popcountll(mask[w]));
  // With n = 70 the second word is cut to its low six bits by the mask 63. When n is a multiple of
  // 64 no further word is read.
  if (n % 64 != 0)
    count += static_cast<size_t>(__builtin_popcountll(mask[full] & ((uint64_t(1) << (n % 64)) - 1)));
  return count;
}

// One search for both polarities: `flip` is all ones to look for clear bits.
static size_t findNext(const uint64_t* mask, size_t n, size_t from, uint64_t flip) {
  if (from >= n)
    return kNoPosition;
  const size_t lastWord = (n - 1) / 64;
  size_t w = from / 64;
  uint64_t word = (mask[w] ^ flip) & (~uint64_t(0) << (from % 64));
  for (;;) {
    if (word != 0) {
      const size_t position = w * 64 + static_cast<size_t>(__builtin_ctzll(word));
      // The last word can hold hits past n, above all when flip has turned clear bits into ones.
      return position < n ? position : kNoPosition;
    }
    if (++w > lastWord)
      return kNoPosition;
    word = mask[w] ^ flip;
  }
}

size_t findNextSelected(const uint64_t* mask, size_t n, size_t from) {
  return findNext(mask, n, from, 0);
}

size_t findNextUnselected(const uint64_t* mask, size_t n, size_t from) {
  return findNext(mask, n, from, ~uint64_t(0));
}

} // namespace poly2d
} // namespace util
