//===- codecs/lerc/BitStuffer2.h - Bit-stuffed blocks of LERC2 ------------===//
#ifndef VRD_CODECS_LERC_BITSTUFFER2_H
#define VRD_CODECS_LERC_BITSTUFFER2_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace LercNS {

/// Writes and reads the bit-stuffed blocks of LERC2: a head byte (bits per
/// value, table flag, width of the count), the count and the packed values,
/// either plain or as indexes into a table of the distinct values. Writing
/// always uses the version-3 packing (least significant bit first); reading
/// also knows the older most-significant-bit-first words. The scratch vectors
/// keep their capacity, so one object codes many tiles without allocating.
class BitStuffer2 {
public:
  BitStuffer2() = default;
  virtual ~BitStuffer2();

  /// Writes \p values without a table at \p ptr and advances it. False for no
  /// values or a largest value of 2^31 or more.
  bool encodeSimple(Byte*& ptr, const std::vector<uint32_t>& values) const;
  /// Writes the table form; \p sortedValues are (value, input position) pairs
  /// sorted by value, the smallest being 0. False when the smallest is not 0,
  /// the largest needs 32 bits or the table would not have 1 … 254 entries (the
  /// head and count may be written already then).
  bool encodeLut(Byte*& ptr, const std::vector<std::pair<uint32_t, uint32_t>>& sortedValues);
  /// Reads a block of either form into \p values. \p version selects the
  /// packing (3 and above: version 3). Fails for a count of 0 or above
  /// \p maxCount, a table index beyond the table, and any block that does not
  /// fit in \p nBytesRemaining; both cursors move past the block.
  bool decode(const Byte*& ptr, size_t& nBytesRemaining, std::vector<uint32_t>& values, size_t maxCount, int version);

  /// Length of the block encodeSimple writes for \p count values whose largest
  /// is \p maxValue.
  static uint32_t computeNumBytesSimple(uint32_t count, uint32_t maxValue);
  /// The smaller of the plain and the table length; \p useLut tells whether
  /// the table is strictly smaller.
  static uint32_t computeNumBytesLut(const std::vector<std::pair<uint32_t, uint32_t>>& sortedValues, bool& useLut);

private:
  std::vector<uint32_t> mTable;
  std::vector<uint32_t> mIndexes;
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_BITSTUFFER2_H
