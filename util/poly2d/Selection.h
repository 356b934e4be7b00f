//===- util/poly2d/Selection.h - Bit masks selecting column elements -----===//
//
// A selection over n elements is an array of ceil(n / 64) words: element i is
// bit (i mod 64) of word (i div 64), least significant bit first. Bits at or
// beyond n are ignored and no function reads a word past the one holding bit
// n - 1, so callers may allocate exactly ceil(n / 64) words.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_SELECTION_H
#define UTIL_POLY2D_SELECTION_H

#include <cstddef>
#include <cstdint>

namespace util {
namespace poly2d {

/// The index value meaning "no element" in every index field of the model.
constexpr uint32_t kNone = 0xFFFFFFFFu;

/// Answered by the searches below when there is no such position.
constexpr size_t kNoPosition = static_cast<size_t>(-1);

/// Number of selected elements among the first \p n.
size_t countSelected(const uint64_t* mask, size_t n);

/// First selected position at or after \p from, or kNoPosition (also when
/// \p from >= \p n).
size_t findNextSelected(const uint64_t* mask, size_t n, size_t from);

/// First unselected position at or after \p from, or kNoPosition.
size_t findNextUnselected(const uint64_t* mask, size_t n, size_t from);

/// Calls \p visit(s, e) for every run [s, e) of selected positions, lowest
/// first.
template <typename Visit> void forEachSelectedRun(const uint64_t* mask, size_t n, Visit&& visit) {
  size_t s = findNextSelected(mask, n, 0);
  while (s != kNoPosition) {
    size_t e = findNextUnselected(mask, n, s);
    if (e == kNoPosition)
      e = n;
    visit(s, e);
    if (e >= n)
      break;
    s = findNextSelected(mask, n, e);
  }
}

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_SELECTION_H
