//===- codecs/lerc/BitStuffer.h - Bit-stuffed blocks of LERC1 -------------===//
#ifndef VRD_CODECS_LERC_BITSTUFFER_H
#define VRD_CODECS_LERC_BITSTUFFER_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LercNS {

/// Reads the bit-stuffed blocks of LERC1 (top-first 32-bit words).
class BitStuffer {
public:
  /// Reads one block into \p values. Fails for 32 or more bits per element,
  /// count width code 3, more than \p maxCount elements, or a block that
  /// does not fit in \p nBytesRemaining; both cursors move past the block.
  static bool read(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount);
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_BITSTUFFER_H
