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
  if (!readCountOfCode(ptr, nBytesRemaining, code, n))
    return false;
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
