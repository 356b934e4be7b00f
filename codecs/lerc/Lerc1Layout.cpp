//===- codecs/lerc/Lerc1Layout.cpp - Header, tiling and values of LERC1 ---===//
#include "codecs/lerc/Lerc1Layout.h"

#include "codecs/lerc/CntZImage.h"
#include "codecs/lerc/LercBytes.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace LercNS {

namespace {

// Decodes the pieces that LERC1 readers share: the header, the head of a count or value part, the
// cut of a side into tiles, tile offsets and quantized values. The readers take a cursor and a
// remaining byte count by reference and move both on, so calls must follow blob order: header,
// part head, then that part's tiles. A false result can leave the cursor already moved. No state
// is kept between calls.
constexpr int kTypeNameLength = 10;
constexpr int32_t kVersion = 11;
constexpr int32_t kCntZType = 8;
constexpr int32_t kMaxSide = 20000;

template <typename V> bool readOffsetAs(const Byte*& ptr, size_t& nBytesRemaining, float& offset) {
  V v = 0;
  if (!readValue(ptr, nBytesRemaining, v))
    return false;
  offset = static_cast<float>(v);
  return true;
}

} // namespace

bool readLerc1Header(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, Lerc1Header& header) {
  if (ptr == nullptr || nBytesRemaining < 34)
    return false;
  if (std::memcmp(ptr, "CntZImage ", kTypeNameLength) != 0)
    return false;
  ptr += kTypeNameLength;
  nBytesRemaining -= kTypeNameLength;
  int32_t version = 0, type = 0;
  // The results go unchecked because the 34 bytes tested above cover them: 10 for the type string,
  // 16 for four integers and 8 for the double.
  readValue(ptr, nBytesRemaining, version);
  readValue(ptr, nBytesRemaining, type);
  readValue(ptr, nBytesRemaining, header.height);
  readValue(ptr, nBytesRemaining, header.width);
  readValue(ptr, nBytesRemaining, header.maxZError);
  return version == kVersion && type == kCntZType && header.width <= kMaxSide && header.height <= kMaxSide &&
         header.width >= 1 && header.height >= 1 &&
         static_cast<int64_t>(header.width) * header.height <= CntZImage::kMaxPixels &&
         header.maxZError <= maxErrorBound;
}

bool readLerc1PartHead(const Byte*& ptr, size_t& nBytesRemaining, Lerc1PartHead& head) {
  return readValue(ptr, nBytesRemaining, head.tileRows) && readValue(ptr, nBytesRemaining, head.tileCols) &&
         readValue(ptr, nBytesRemaining, head.numBytes) && readValue(ptr, nBytesRemaining, head.maxValue) &&
         head.numBytes >= 0 && static_cast<size_t>(head.numBytes) <= nBytesRemaining;
}

std::vector<std::pair<int, int>> lerc1TileRanges(int size, int n) {
  std::vector<std::pair<int, int>> ranges;
  // Size 10 and n 3 give a step of 3 and the ranges [0,3), [3,6), [6,9) and [9,10). When n exceeds
  // size the step is 0 and one range covers the whole side.
  const int step = size / n;
  if (step > 0)
    for (int i = 0; i < n; ++i)
      ranges.emplace_back(i * step, (i + 1) * step);
  const int done = step * n;
  if (done < size)
    ranges.emplace_back(done, size);
  return ranges;
}

bool readLerc1Offset(const Byte*& ptr, size_t& nBytesRemaining, int type, float& offset) {
  switch (type) {
  case 0: return readOffsetAs<float>(ptr, nBytesRemaining, offset);
  case 1: return readOffsetAs<int16_t>(ptr, nBytesRemaining, offset);
  case 2: return readOffsetAs<int8_t>(ptr, nBytesRemaining, offset);
  default: return false;
  }
}

bool readLerc1StuffedTile(const Byte*& ptr, size_t& nBytesRemaining, int type, size_t count, float& offset,
                          BitStuffedBlock& block) {
  return readLerc1Offset(ptr, nBytesRemaining, type, offset) &&
         BitStuffer::readBlock(ptr, nBytesRemaining, block, count) && block.count == count;
}

float lerc1StuffedValue(float offset, uint32_t element, double maxZError, float maxZInImg, bool& ok) {
  // Offset 10, element 3 and maxZError 0.5 give 10 + 3 × 2 × 0.5 = 13.
  const double v = static_cast<double>(offset) + static_cast<double>(element) * 2 * maxZError;
  // A finite double beyond float's range has no float value.
  if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
    ok = false;
    return 0.0f;
  }
  const float f = static_cast<float>(v);
  // Rounding to whole steps can land above the largest value that was encoded, so the part's
  // maximum caps the result.
  return maxZInImg < f ? maxZInImg : f;
}

} // namespace LercNS
