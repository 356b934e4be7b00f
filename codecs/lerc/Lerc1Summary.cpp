//===- codecs/lerc/Lerc1Summary.cpp - Valid count and range of LERC1 bands ===//
#include "codecs/lerc/Lerc1Summary.h"

#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/RLE.h"

#include <algorithm>

namespace LercNS {

namespace {

// Finds how many pixels of a LERC1 band are valid and the range of their values without storing
// the values. readBand parses the header, then the count part, which settles validity, then the
// value part, whose tiles need that validity to know how many values they hold. Validity starts as
// one answer for the whole image plus a list of valid rectangles, and turns into a bit mask when
// tiles disagree. It stays in the object, so later bands read with valuesOnly can reuse it.
void widen(float v, double& zMin, double& zMax) {
  // A NaN compares false with both bounds and, being the second argument, is dropped, so the range
  // stays as it was.
  zMin = std::min(zMin, static_cast<double>(v));
  zMax = std::max(zMax, static_cast<double>(v));
}

} // namespace

bool Lerc1Summary::read(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool valuesOnly, double& zMin,
                        double& zMax) {
  // A band that fails halfway adds nothing to the range.
  double bandMin = zMin, bandMax = zMax;
  if (!readBand(ptr, nBytesRemaining, maxErrorBound, valuesOnly, bandMin, bandMax))
    return false;
  zMin = bandMin;
  zMax = bandMax;
  return true;
}

bool Lerc1Summary::readBand(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool valuesOnly,
                            double& zMin, double& zMax) {
  Lerc1Header header;
  if (!readLerc1Header(ptr, nBytesRemaining, maxErrorBound, header))
    return false;
  mMaxZError = header.maxZError;
  if (valuesOnly) {
    // A later band has no count part of its own, so it needs the size and validity kept from a
    // band read with valuesOnly false.
    if (!mHasCounts)
      return false;
  } else {
    mWidth = header.width;
    mHeight = header.height;
    mHasCounts = true;
    mUsesMask = false;
    mUniformValid = false;
    mSawConstantTile = false;
    mPendingValid.clear();
    mMask.clear();
    mNumValid = 0;
  }
  mAllValid = false;

  for (int part = valuesOnly ? 1 : 0; part < 2; ++part) {
    Lerc1PartHead head;
    if (!readLerc1PartHead(ptr, nBytesRemaining, head))
      return false;
    const Byte* partStart = ptr;
    if (part == 0) {
      if (!readCounts(partStart, static_cast<size_t>(head.numBytes), head))
        return false;
    } else if (head.tileRows >= 0 && head.tileCols >= 0) {
      if (head.tileRows == 0 || head.tileCols == 0)
        return false;
      const Byte* tilePtr = partStart;
      size_t partRemaining = static_cast<size_t>(head.numBytes);
      for (const auto& rows : lerc1TileRanges(mHeight, head.tileRows))
        for (const auto& cols : lerc1TileRanges(mWidth, head.tileCols))
          if (!readValueTile(tilePtr, partRemaining, Rect{rows.first, rows.second, cols.first, cols.second},
                             head.maxValue, zMin, zMax))
            return false;
    } else if (!valuesOnly && mNumValid > 0) {
      widen(0.0f, zMin, zMax); // no value tiles: the first band's values stay 0
    }
    // The next part starts after the declared byte count, however few of those bytes the tiles
    // used.
    ptr = partStart + head.numBytes;
    nBytesRemaining -= static_cast<size_t>(head.numBytes);
  }
  return true;
}

bool Lerc1Summary::readCounts(const Byte* ptr, size_t nBytes, const Lerc1PartHead& head) {
  const int64_t numPixels = static_cast<int64_t>(mWidth) * mHeight;
  if (head.tileRows == 0 && head.tileCols == 0) {
    if (nBytes == 0) {
      // With no tiling and no bytes, the maximum in the head is the count of the whole image, so
      // validity needs no mask.
      mUniformValid = mAllValid = head.maxValue > 0;
    } else {
      // The run-length stream must really expand to the mask before the mask
      // is allocated.
      size_t expanded = 0;
      if (!RLE::expandedLength(ptr, nBytes, expanded) || expanded != static_cast<size_t>((numPixels + 7) / 8) ||
          !mMask.setSize(mWidth, mHeight) || !RLE().decompress(ptr, nBytes, mMask.bits(), mMask.numBytes()))
        return false;
      mUsesMask = true;
    }
  } else if (head.tileRows >= 0 && head.tileCols >= 0) {
    if (head.tileRows == 0 || head.tileCols == 0)
      return false;
    for (const auto& rows : lerc1TileRanges(mHeight, head.tileRows))
      for (const auto& cols : lerc1TileRanges(mWidth, head.tileCols))
        if (!readCountTile(ptr, nBytes, Rect{rows.first, rows.second, cols.first, cols.second}))
          return false;
    // Without a mask the tiles all had one validity, and the pending list holds valid tiles, so a
    // non-empty list means a fully valid image.
    if (!mUsesMask)
      mUniformValid = !mPendingValid.empty();
  }
  // A negative tiling reads no tiles: every count stays 0.
  mNumValid = mUsesMask ? mMask.countValid(0, numPixels) : (mUniformValid ? numPixels : 0);
  return true;
}

bool Lerc1Summary::readCountTile(const Byte*& ptr, size_t& nBytesRemaining, const Rect& tile) {
  Byte flag = 0;
  if (!readValue(ptr, nBytesRemaining, flag))
    return false;
  const size_t tilePixels = static_cast<size_t>(tile.i1 - tile.i0) * static_cast<size_t>(tile.j1 - tile.j0);
  // Flags 2, 3 and 4 are complete tiles for the counts 0, -1 and 1; of these, 1 alone is above 0.
  if (flag == 2 || flag == 3)
    return addConstantTile(tile, false);
  if (flag == 4)
    return addConstantTile(tile, true);
  if ((flag & 63) > 4)
    return false;
  if (flag == 0) {
    // The byte check comes first, so the reads below cannot run short and a truncated tile
    // allocates no mask.
    if (tilePixels * sizeof(float) > nBytesRemaining || !useMask())
      return false;
    for (int i = tile.i0; i < tile.i1; ++i)
      for (int j = tile.j0; j < tile.j1; ++j) {
        float cnt = 0;
        readValue(ptr, nBytesRemaining, cnt);
        if (cnt > 0)
          mMask.setValid(static_cast<int64_t>(i) * mWidth + j);
      }
    return true;
  }
  float offset = 0;
  BitStuffedBlock block;
  if (!readLerc1StuffedTile(ptr, nBytesRemaining, flag >> 6, tilePixels, offset, block))
    return false;
  // Zero bits means that the elements are all 0, so the offset is the count of the whole tile.
  if (block.bits == 0)
    return addConstantTile(tile, offset > 0);
  if (!useMask())
    return false;
  BitStuffer::unpack(block, mElements);
  size_t e = 0;
  for (int i = tile.i0; i < tile.i1; ++i)
    for (int j = tile.j0; j < tile.j1; ++j)
      if (static_cast<float>(mElements[e++]) + offset > 0)
        mMask.setValid(static_cast<int64_t>(i) * mWidth + j);
  return true;
}

bool Lerc1Summary::addConstantTile(const Rect& tile, bool valid) {
  if (mUsesMask) {
    if (valid)
      paint(tile);
    return true;
  }
  const bool first = !mSawConstantTile;
  mSawConstantTile = true;
  // Once a constant tile was seen, a non-empty list means valid so far and an empty one invalid so
  // far. For valid, valid, invalid, the third tile disagrees: useMask paints the two kept
  // rectangles, and the invalid tile adds no bits.
  if (first || valid == !mPendingValid.empty()) {
    if (valid)
      mPendingValid.push_back(tile);
    return true;
  }
  if (!useMask())
    return false;
  if (valid)
    paint(tile);
  return true;
}

bool Lerc1Summary::useMask() {
  if (mUsesMask)
    return true;
  if (!mMask.setSize(mWidth, mHeight))
    return false;
  mUsesMask = true;
  for (const Rect& tile : mPendingValid)
    paint(tile);
  mPendingValid.clear();
  return true;
}

void Lerc1Summary::paint(const Rect& tile) {
  // Pixels are numbered row by row: in an image 10 wide, row 2 with j0 = 3 and j1 = 5 is the
  // half-open range [23, 25).
  for (int i = tile.i0; i < tile.i1; ++i)
    mMask.setValidRange(static_cast<int64_t>(i) * mWidth + tile.j0, static_cast<int64_t>(i) * mWidth + tile.j1);
}

int64_t Lerc1Summary::countValid(const Rect& tile) const {
  if (!mUsesMask)
    return mUniformValid ? static_cast<int64_t>(tile.i1 - tile.i0) * (tile.j1 - tile.j0) : 0;
  int64_t count = 0;
  for (int i = tile.i0; i < tile.i1; ++i)
    count += mMask.countValid(static_cast<int64_t>(i) * mWidth + tile.j0, static_cast<int64_t>(i) * mWidth + tile.j1);
  return count;
}

bool Lerc1Summary::readValueTile(const Byte*& ptr, size_t& nBytesRemaining, const Rect& tile, float maxZInImg,
                                 double& zMin, double& zMax) {
  Byte flag = 0;
  if (!readValue(ptr, nBytesRemaining, flag))
    return false;
  // The low six bits pick the storage mode and the top two the offset type: 129 is mode 1 with
  // type 2, an int8 offset.
  const int mode = flag & 63;
  if (mode > 3)
    return false;
  const int64_t numValid = countValid(tile);
  if (mode == 2) {
    if (numValid > 0)
      widen(0.0f, zMin, zMax);
    return true;
  }
  if (mode == 0) {
    // Raw floats are stored for the valid pixels alone, so their number, not the tile's area, sets
    // the bytes needed.
    if (static_cast<uint64_t>(numValid) * sizeof(float) > nBytesRemaining)
      return false;
    for (int64_t k = 0; k < numValid; ++k) {
      float z = 0;
      readValue(ptr, nBytesRemaining, z);
      widen(z, zMin, zMax);
    }
    return true;
  }
  float offset = 0;
  if (!readLerc1Offset(ptr, nBytesRemaining, flag >> 6, offset))
    return false;
  if (mode == 3) {
    if (numValid > 0)
      widen(offset, zMin, zMax);
    return true;
  }
  const size_t tilePixels = static_cast<size_t>(tile.i1 - tile.i0) * static_cast<size_t>(tile.j1 - tile.j0);
  BitStuffedBlock block;
  if (!BitStuffer::readBlock(ptr, nBytesRemaining, block, tilePixels) ||
      block.count != (mAllValid ? tilePixels : static_cast<size_t>(numValid)))
    return false;
  // Every element belongs to a valid pixel (all of the tile's when all are
  // valid), so the range is the elements' range.
  bool ok = true;
  // Zero bits makes the elements all 0, so one value stands for the whole block; an empty block
  // adds nothing.
  if (block.bits == 0) {
    const float z = lerc1StuffedValue(offset, 0, mMaxZError, maxZInImg, ok);
    if (block.count > 0)
      widen(z, zMin, zMax);
    return ok;
  }
  BitStuffer::unpack(block, mElements);
  // A value beyond float clears ok and comes back as 0; that 0 widens the band's copy of the
  // range, which read drops on false.
  for (uint32_t element : mElements)
    widen(lerc1StuffedValue(offset, element, mMaxZError, maxZInImg, ok), zMin, zMax);
  return ok;
}

} // namespace LercNS
