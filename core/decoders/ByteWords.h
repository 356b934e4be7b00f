//===- core/decoders/ByteWords.h - Bytes read a machine word at a time ----===//
#ifndef VRD_CORE_DECODERS_BYTEWORDS_H
#define VRD_CORE_DECODERS_BYTEWORDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vrdx::csv {

// The bytes at \p p as one unaligned word.
template <typename Word> inline Word loadWord(const char* p) {
  Word word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}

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

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_BYTEWORDS_H
