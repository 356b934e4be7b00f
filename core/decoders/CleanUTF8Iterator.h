//===- core/decoders/CleanUTF8Iterator.h - Characters of cleaned UTF-8 ----===//
#ifndef VRD_CORE_DECODERS_CLEANUTF8ITERATOR_H
#define VRD_CORE_DECODERS_CLEANUTF8ITERATOR_H

#include <cstddef>
#include <iterator>

namespace vrdx::csv {

// The characters of cleaned UTF-8 (one to three bytes each, validated) one by
// one, for std::wstring's range constructor.
class CleanUTF8Iterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = wchar_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const wchar_t*;
  using reference = wchar_t;

  // Read as unsigned bytes: where char is signed, a lead of 0x80 or above would turn negative and
  // fail the range tests below.
  explicit CleanUTF8Iterator(const char* p) : mP(reinterpret_cast<const unsigned char*>(p)) {}

  // The lead byte alone picks the length, and continuation bytes are read unchecked, so the text
  // must hold whole characters. E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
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
    // Must use the same lead ranges as operator*. A wrong step would land inside a character and
    // could jump past the end position, which operator!= would then never meet.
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

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CLEANUTF8ITERATOR_H
