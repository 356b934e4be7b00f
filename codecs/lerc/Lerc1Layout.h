//===- codecs/lerc/Lerc1Layout.h - Header, tiling and values of LERC1 -----===//
//
// What the LERC1 image reader and the LERC1 summary both read the same way.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_LERC1LAYOUT_H
#define VRD_CODECS_LERC_LERC1LAYOUT_H

#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace LercNS {

/// The 34-byte header of a LERC1 blob.
struct Lerc1Header {
  int32_t height = 0;
  int32_t width = 0;
  double maxZError = 0;
};

/// The 16-byte head of a count or value part.
struct Lerc1PartHead {
  int32_t tileRows = 0;
  int32_t tileCols = 0;
  int32_t numBytes = 0;
  float maxValue = 0;
};

/// Reads and checks a header: type string, version 11, image type 8, sides
/// 1 … 20000, at most kLerc1MaxPixels pixels, maximum error at most
/// \p maxErrorBound. Cursors move past what was read.
bool readLerc1Header(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, Lerc1Header& header);

/// Reads a part head; false when it or its n data bytes do not fit (a
/// negative n would move the cursor backwards, a large one past the blob).
bool readLerc1PartHead(const Byte*& ptr, size_t& nBytesRemaining, Lerc1PartHead& head);

/// The tiling rule: n tiles of size / n, then one of the remainder; empty ones
/// are skipped. n must be positive.
std::vector<std::pair<int, int>> lerc1TileRanges(int size, int n);

/// Reads a tile offset of type 0 (float32), 1 (int16) or 2 (int8).
bool readLerc1Offset(const Byte*& ptr, size_t& nBytesRemaining, int type, float& offset);

/// Reads what a bit-stuffed tile holds after its flag: an offset of \p type,
/// then a block of exactly \p count elements.
bool readLerc1StuffedTile(const Byte*& ptr, size_t& nBytesRemaining, int type, size_t count, float& offset,
                          BitStuffedBlock& block);

/// The value of a bit-stuffed value-tile element: offset + element × 2 ×
/// maxZError in double, as float, never above \p maxZInImg. Clears \p ok when
/// the sum is finite but beyond float.
float lerc1StuffedValue(float offset, uint32_t element, double maxZError, float maxZInImg, bool& ok);

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERC1LAYOUT_H
