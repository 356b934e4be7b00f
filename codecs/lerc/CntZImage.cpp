//===- codecs/lerc/CntZImage.cpp - LERC1 images and their reader ----------===//
#include "codecs/lerc/CntZImage.h"

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/Lerc1Layout.h"
#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/RLE.h"

#include <cstring>
#include <new>

namespace LercNS {

// Decodes a LERC1 blob into pixels of count and value. After the header, read() handles a part of
// counts and then a part of values, each normally cut into tiles that start with a flag byte. The
// order is essential, because readZTile() finds the pixels that have a stored value by their
// counts. In values-only mode those counts must already be in the image from an earlier read. A
// failed read can leave the image partly overwritten.
Image::~Image() = default;

template <typename Element> bool TImage<Element>::resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return false;
  if (width == mWidth && height == mHeight && mData)
    return true;
  // Freeing the old block first means the two are not held at once, and a failed allocation leaves
  // no stale size behind.
  clear();
  mData.reset(new (std::nothrow) Element[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!mData)
    return false;
  mWidth = width;
  mHeight = height;
  return true;
}

template <typename Element> void TImage<Element>::clear() {
  mData.reset();
  mWidth = 0;
  mHeight = 0;
}

template class TImage<CntZ>;

bool CntZImage::read(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool headerOnly,
                     bool valuesOnly) {
  Lerc1Header header;
  if (!readLerc1Header(ptr, nBytesRemaining, maxErrorBound, header))
    return false;
  const int32_t width = header.width, height = header.height;
  const double maxZError = header.maxZError;
  if (headerOnly)
    return true;

  if (!valuesOnly) {
    if (!resize(width, height))
      return false;
    // The zeros are relied on later: a count tile with flag 2 writes nothing, and the values of
    // pixels without data are not stored in the blob. Neither a fresh nor a kept block is zeroed
    // by resize().
    std::memset(static_cast<void*>(mData.get()), 0, sizeof(CntZ) * static_cast<size_t>(width) * height);
  } else if (!mData) {
    return false;
  }
  // Set again only by a constant positive count part, so in values-only mode each pixel's count is
  // tested.
  mAllValid = false;
  const int64_t numPixels = static_cast<int64_t>(mWidth) * mHeight;

  for (int part = valuesOnly ? 1 : 0; part < 2; ++part) {
    Lerc1PartHead head;
    if (!readLerc1PartHead(ptr, nBytesRemaining, head))
      return false;
    const int32_t tileRows = head.tileRows, tileCols = head.tileCols, numBytes = head.numBytes;
    const float maxValInImg = head.maxValue;
    // Tiles consume from partRemaining, which confines them to the part's declared length instead
    // of the whole blob.
    const Byte* partStart = ptr;
    size_t partRemaining = static_cast<size_t>(numBytes);
    const bool countPart = part == 0;
    if (countPart && tileRows == 0 && tileCols == 0) {
      // An untiled count part without bytes means one count for the whole image, carried in the
      // head's maximum value.
      if (numBytes == 0) {
        for (int64_t k = 0; k < numPixels; ++k)
          mData[k].cnt = maxValInImg;
        mAllValid = maxValInImg > 0;
      } else {
        // With bytes, the untiled part is a run-length coded bit mask, expanded here to counts of
        // 1 and 0.
        BitMask mask;
        if (!mask.setSize(mWidth, mHeight) || !RLE().decompress(partStart, partRemaining, mask.bits(), mask.numBytes()))
          return false;
        for (int64_t k = 0; k < numPixels; ++k)
          mData[k].cnt = mask.isValid(k) ? 1.0f : 0.0f;
      }
    } else if (tileRows >= 0 && tileCols >= 0) {
      // The tiling rule divides by both; a zero cannot be cut.
      if (tileRows == 0 || tileCols == 0)
        return false;
      const auto rowRanges = lerc1TileRanges(mHeight, tileRows);
      const auto colRanges = lerc1TileRanges(mWidth, tileCols);
      for (const auto& rows : rowRanges)
        for (const auto& cols : colRanges) {
          const bool ok = countPart ? readCntTile(ptr, partRemaining, rows.first, rows.second, cols.first, cols.second)
                                    : readZTile(ptr, partRemaining, rows.first, rows.second, cols.first, cols.second,
                                                maxZError, maxValInImg);
          if (!ok)
            return false;
        }
    }
    // The next part starts where the declared length ends, even if the tiles used fewer bytes.
    ptr = partStart + numBytes;
    nBytesRemaining -= static_cast<size_t>(numBytes);
  }
  return true;
}

bool CntZImage::readCntTile(const Byte*& ptr, size_t& nBytesRemaining, int i0, int i1, int j0, int j1) {
  Byte flag = 0;
  if (!readValue(ptr, nBytesRemaining, flag))
    return false;
  const size_t tilePixels = static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0);
  if (flag == 2)
    return true;
  // Flag 3 fills the tile with count -1, which is no data because validity means a count above 0;
  // flag 4 fills it with valid pixels.
  if (flag == 3 || flag == 4) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        mData[static_cast<int64_t>(i) * mWidth + j] = CntZ{flag == 3 ? -1.0f : 1.0f, 0.0f};
    return true;
  }
  // The low six bits select the mode, while the top two are passed on as the offset's type code:
  // flag 0x81 is mode 1 with code 2.
  if ((flag & 63) > 4)
    return false;
  if (flag == 0) {
    // The size is checked once for the whole tile, so the result of each single read below can be
    // ignored.
    if (tilePixels * sizeof(float) > nBytesRemaining)
      return false;
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        readValue(ptr, nBytesRemaining, mData[static_cast<int64_t>(i) * mWidth + j].cnt);
    return true;
  }
  float offset = 0;
  BitStuffedBlock block;
  if (!readLerc1StuffedTile(ptr, nBytesRemaining, flag >> 6, tilePixels, offset, block))
    return false;
  // A block of 0 bits is all zeros: nothing to unpack, however large the tile.
  if (block.bits == 0) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        mData[static_cast<int64_t>(i) * mWidth + j].cnt = offset;
    return true;
  }
  BitStuffer::unpack(block, mElements);
  size_t e = 0;
  for (int i = i0; i < i1; ++i)
    for (int j = j0; j < j1; ++j)
      mData[static_cast<int64_t>(i) * mWidth + j].cnt = static_cast<float>(mElements[e++]) + offset;
  return true;
}

bool CntZImage::readZTile(const Byte*& ptr, size_t& nBytesRemaining, int i0, int i1, int j0, int j1, double maxZError,
                          float maxZInImg) {
  Byte flag = 0;
  if (!readValue(ptr, nBytesRemaining, flag))
    return false;
  const int mode = flag & 63;
  if (mode > 3)
    return false;
  // Counted up front because raw and bit-stuffed tiles store values only for pixels with data, and
  // both must be checked against that number.
  size_t numValid = 0;
  for (int i = i0; i < i1; ++i)
    for (int j = j0; j < j1; ++j)
      numValid += mData[static_cast<int64_t>(i) * mWidth + j].cnt > 0;
  // Visits the tile's valid pixels row by row, the order in which their values are stored.
  auto forValid = [&](auto&& visit) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j) {
        CntZ& p = mData[static_cast<int64_t>(i) * mWidth + j];
        if (p.cnt > 0)
          visit(p);
      }
  };
  // Mode 2 sets the valid pixels to zero and mode 0 stores raw floats. Mode 3 gives them all the
  // offset, and the remaining mode 1 adds bit-stuffed elements to it.
  if (mode == 2) {
    forValid([](CntZ& p) { p.z = 0; });
    return true;
  }
  if (mode == 0) {
    if (numValid * sizeof(float) > nBytesRemaining)
      return false;
    forValid([&](CntZ& p) { readValue(ptr, nBytesRemaining, p.z); });
    return true;
  }
  float offset = 0;
  if (!readLerc1Offset(ptr, nBytesRemaining, flag >> 6, offset))
    return false;
  if (mode == 3) {
    forValid([&](CntZ& p) { p.z = offset; });
    return true;
  }
  const size_t tilePixels = static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0);
  BitStuffedBlock block;
  // The count must match exactly, since the loops below index mElements without a bounds check.
  if (!BitStuffer::readBlock(ptr, nBytesRemaining, block, tilePixels) ||
      block.count != (mAllValid ? tilePixels : numValid))
    return false;
  // Conversions report trouble through ok while the loop carries on, so a failing tile has still
  // been written.
  bool ok = true;
  // Every element is 0, so one conversion serves the whole tile and nothing is unpacked.
  if (block.bits == 0) {
    const float z = lerc1StuffedValue(offset, 0, maxZError, maxZInImg, ok);
    forValid([&](CntZ& p) { p.z = z; });
    return ok;
  }
  BitStuffer::unpack(block, mElements);
  auto valueOf = [&](uint32_t element) { return lerc1StuffedValue(offset, element, maxZError, maxZInImg, ok); };
  size_t e = 0;
  if (mAllValid) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        mData[static_cast<int64_t>(i) * mWidth + j].z = valueOf(mElements[e++]);
  } else {
    forValid([&](CntZ& p) { p.z = valueOf(mElements[e++]); });
  }
  return ok;
}

} // namespace LercNS
