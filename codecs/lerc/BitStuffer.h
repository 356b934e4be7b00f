//===- codecs/lerc/BitStuffer.h - Bit-stuffed blocks of LERC1 -------------===//
#ifndef VRD_CODECS_LERC_BITSTUFFER_H
#define VRD_CODECS_LERC_BITSTUFFER_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LercNS {

/// A checked bit-stuffed block inside a blob: \p count elements of \p bits
/// bits packed at \p data. With 0 bits every element is 0 and nothing is
/// stored, so a huge count costs no memory until someone unpacks it.
struct BitStuffedBlock {
  uint32_t count = 0;
  int bits = 0;
  const Byte* data = nullptr;
};

/// Reads the bit-stuffed blocks of LERC1 (top-first 32-bit words).
class BitStuffer {
public:
  /// Reads one block into \p values. Fails for 32 or more bits per element,
  /// count width code 3, more than \p maxCount elements, or a block that
  /// does not fit in \p nBytesRemaining; both cursors move past the block.
  static bool read(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount);
  /// The checks and cursor moves of read() without unpacking.
  static bool readBlock(const Byte*& ptr, size_t& nBytesRemaining, BitStuffedBlock& block, size_t maxCount);
  /// Unpacks a block that readBlock() accepted.
  static void unpack(const BitStuffedBlock& block, std::vector<uint32_t>& values);
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_BITSTUFFER_H
