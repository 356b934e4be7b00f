//===- codecs/lerc/LercBytes.h - Little-endian reads and writes of blobs ---===//
//
// Blobs are read and written byte-wise through memcpy (the target is
// little-endian); never by casting, which would be unaligned access. Readers
// carry the count of bytes left and refuse to step past it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_LERCBYTES_H
#define VRD_CODECS_LERC_LERCBYTES_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstring>

namespace LercNS {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "LERC blobs are little-endian like the host");

/// Appends \p value at \p ptr and advances it.
template <typename V> inline void writeValue(Byte*& ptr, V value) {
  std::memcpy(ptr, &value, sizeof(V));
  ptr += sizeof(V);
}

/// Reads a \p V at \p ptr when enough bytes remain, advancing both.
template <typename V> inline bool readValue(const Byte*& ptr, size_t& nBytesRemaining, V& value) {
  if (nBytesRemaining < sizeof(V))
    return false;
  std::memcpy(&value, ptr, sizeof(V));
  ptr += sizeof(V);
  nBytesRemaining -= sizeof(V);
  return true;
}

/// Reads the value count of a bit-stuffed block, stored in 4, 2 or 1 bytes
/// as the head's top two bits (\p code 0, 1, 2) say; code 3 is refused.
inline bool readCountOfCode(const Byte*& ptr, size_t& nBytesRemaining, int code, uint32_t& n) {
  if (code == 0)
    return readValue(ptr, nBytesRemaining, n);
  if (code == 1) {
    uint16_t n16 = 0;
    if (!readValue(ptr, nBytesRemaining, n16))
      return false;
    n = n16;
    return true;
  }
  if (code == 2) {
    Byte n8 = 0;
    if (!readValue(ptr, nBytesRemaining, n8))
      return false;
    n = n8;
    return true;
  }
  return false;
}

/// Number of significant bits of \p x; 0 for 0.
inline int bitLength(uint32_t x) {
  return x == 0 ? 0 : 32 - __builtin_clz(x);
}

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERCBYTES_H
