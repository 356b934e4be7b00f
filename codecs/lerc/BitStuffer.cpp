//===- codecs/lerc/BitStuffer.cpp - Bit-stuffed blocks of LERC1 -----------===//
#include "codecs/lerc/BitStuffer.h"

#include "codecs/lerc/BitPacking.h"
#include "codecs/lerc/LercBytes.h"

namespace LercNS {

// Parses a block in two steps: the head byte and count are checked against the caller's limit and
// the bytes left, which yields a view into the input, and only then are the elements expanded. The
// view borrows the blob's bytes, so the blob must outlive it.
bool BitStuffer::readBlock(const Byte*& ptr, size_t& nBytesRemaining, BitStuffedBlock& block, size_t maxCount) {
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
  // The product is taken in 64 bits, so no 32-bit count can wrap it past the check. Ten elements
  // of 5 bits are 50 bits and take 7 bytes.
  const uint64_t numBytes = (static_cast<uint64_t>(n) * bits + 7) / 8;
  if (n > maxCount || numBytes > nBytesRemaining)
    return false;
  block.count = n;
  block.bits = bits;
  block.data = ptr;
  ptr += numBytes;
  nBytesRemaining -= numBytes;
  return true;
}

void BitStuffer::unpack(const BitStuffedBlock& block, std::vector<uint32_t>& values) {
  values.assign(block.count, 0);
  if (block.bits > 0 && block.count > 0)
    unpackMsbWords(block.data, values.data(), block.count, block.bits);
}

bool BitStuffer::read(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount) {
  BitStuffedBlock block;
  if (!readBlock(ptr, nBytesRemaining, block, maxCount))
    return false;
  unpack(block, values);
  return true;
}

} // namespace LercNS
