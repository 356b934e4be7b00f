//===- codecs/lerc/BitStuffer.cpp - Bit-stuffed blocks of LERC1 -----------===//
#include "codecs/lerc/BitStuffer.h"

#include "codecs/lerc/BitPacking.h"
#include "codecs/lerc/LercBytes.h"

#include <algorithm>

namespace LercNS {

bool BitStuffer::read(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount) {
  Byte head = 0;
  if (ptr == nullptr || !readValue(ptr, nBytesRemaining, head))
    return false;
  const int bits = head & 63;
  const int code = head >> 6;
  if (bits >= 32 || code == 3)
    return false;
  uint32_t n = 0;
  if (code == 0) {
    if (!readValue(ptr, nBytesRemaining, n))
      return false;
  } else if (code == 1) {
    uint16_t n16 = 0;
    if (!readValue(ptr, nBytesRemaining, n16))
      return false;
    n = n16;
  } else {
    Byte n8 = 0;
    if (!readValue(ptr, nBytesRemaining, n8))
      return false;
    n = n8;
  }
  const uint64_t numBytes = (static_cast<uint64_t>(n) * bits + 7) / 8;
  if (n > maxCount || numBytes > nBytesRemaining)
    return false;
  values.assign(n, 0);
  if (bits > 0 && n > 0)
    unpackMsbWords(ptr, values.data(), n, bits);
  ptr += numBytes;
  nBytesRemaining -= numBytes;
  return true;
}

} // namespace LercNS
