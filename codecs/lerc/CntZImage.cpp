//===- codecs/lerc/CntZImage.cpp - LERC1 images and their reader ----------===//
#include "codecs/lerc/CntZImage.h"

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/RLE.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace LercNS {

namespace {

constexpr int kTypeNameLength = 10;
constexpr int32_t kVersion = 11;
constexpr int32_t kCntZType = 8;
constexpr int32_t kMaxSide = 20000;

// The tiling rule: n tiles of size / n, then one of the remainder; empty ones
// are skipped. n must be positive.
std::vector<std::pair<int, int>> tileRanges(int size, int n) {
  std::vector<std::pair<int, int>> ranges;
  const int step = size / n;
  if (step > 0)
    for (int i = 0; i < n; ++i)
      ranges.emplace_back(i * step, (i + 1) * step);
  const int done = step * n;
  if (done < size)
    ranges.emplace_back(done, size);
  return ranges;
}

} // namespace

Image::~Image() = default;

template <typename Element> bool TImage<Element>::resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return false;
  if (width == mWidth && height == mHeight && mData)
    return true;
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
  if (ptr == nullptr || nBytesRemaining < 34)
    return false;
  if (std::memcmp(ptr, typeName().data(), kTypeNameLength) != 0)
    return false;
  ptr += kTypeNameLength;
  nBytesRemaining -= kTypeNameLength;
  int32_t version = 0, type = 0, height = 0, width = 0;
  double maxZError = 0;
  readValue(ptr, nBytesRemaining, version);
  readValue(ptr, nBytesRemaining, type);
  readValue(ptr, nBytesRemaining, height);
  readValue(ptr, nBytesRemaining, width);
  readValue(ptr, nBytesRemaining, maxZError);
  if (version != kVersion || type != kCntZType || width > kMaxSide || height > kMaxSide || width < 1 || height < 1 ||
      static_cast<int64_t>(width) * height > kMaxPixels || !(maxZError <= maxErrorBound))
    return false;
  if (headerOnly)
    return true;

  if (!valuesOnly) {
    if (!resize(width, height))
      return false;
    std::memset(static_cast<void*>(mData.get()), 0, sizeof(CntZ) * static_cast<size_t>(width) * height);
  } else if (!mData) {
    return false;
  }
  mAllValid = false;
  const int64_t numPixels = static_cast<int64_t>(mWidth) * mHeight;

  for (int part = valuesOnly ? 1 : 0; part < 2; ++part) {
    int32_t tileRows = 0, tileCols = 0, numBytes = 0;
    float maxValInImg = 0;
    if (!readValue(ptr, nBytesRemaining, tileRows) || !readValue(ptr, nBytesRemaining, tileCols) ||
        !readValue(ptr, nBytesRemaining, numBytes) || !readValue(ptr, nBytesRemaining, maxValInImg))
      return false;
    // A negative byte count would move the cursor backwards, a large one past
    // the blob.
    if (numBytes < 0 || static_cast<size_t>(numBytes) > nBytesRemaining)
      return false;
    const Byte* partStart = ptr;
    size_t partRemaining = static_cast<size_t>(numBytes);
    const bool countPart = part == 0;
    if (countPart && tileRows == 0 && tileCols == 0) {
      if (numBytes == 0) {
        for (int64_t k = 0; k < numPixels; ++k)
          mData[k].cnt = maxValInImg;
        mAllValid = maxValInImg > 0;
      } else {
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
      const auto rowRanges = tileRanges(mHeight, tileRows);
      const auto colRanges = tileRanges(mWidth, tileCols);
      for (const auto& rows : rowRanges)
        for (const auto& cols : colRanges) {
          const bool ok = countPart ? readCntTile(ptr, partRemaining, rows.first, rows.second, cols.first, cols.second)
                                    : readZTile(ptr, partRemaining, rows.first, rows.second, cols.first, cols.second,
                                                maxZError, maxValInImg);
          if (!ok)
            return false;
        }
    }
    ptr = partStart + numBytes;
    nBytesRemaining -= static_cast<size_t>(numBytes);
  }
  return true;
}

bool CntZImage::readOffset(const Byte*& ptr, size_t& nBytesRemaining, int type, float& offset) {
  switch (type) {
  case 0: return readValue(ptr, nBytesRemaining, offset);
  case 1: {
    int16_t v = 0;
    if (!readValue(ptr, nBytesRemaining, v))
      return false;
    offset = v;
    return true;
  }
  case 2: {
    int8_t v = 0;
    if (!readValue(ptr, nBytesRemaining, v))
      return false;
    offset = v;
    return true;
  }
  default: return false;
  }
}

bool CntZImage::readCntTile(const Byte*& ptr, size_t& nBytesRemaining, int i0, int i1, int j0, int j1) {
  Byte flag = 0;
  if (!readValue(ptr, nBytesRemaining, flag))
    return false;
  const size_t tilePixels = static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0);
  if (flag == 2)
    return true;
  if (flag == 3 || flag == 4) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        mData[static_cast<int64_t>(i) * mWidth + j] = CntZ{flag == 3 ? -1.0f : 1.0f, 0.0f};
    return true;
  }
  if ((flag & 63) > 4)
    return false;
  if (flag == 0) {
    if (tilePixels * sizeof(float) > nBytesRemaining)
      return false;
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j)
        readValue(ptr, nBytesRemaining, mData[static_cast<int64_t>(i) * mWidth + j].cnt);
    return true;
  }
  float offset = 0;
  if (!readOffset(ptr, nBytesRemaining, flag >> 6, offset) ||
      !BitStuffer::read(ptr, nBytesRemaining, mElements, tilePixels) || mElements.size() != tilePixels)
    return false;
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
  size_t numValid = 0;
  for (int i = i0; i < i1; ++i)
    for (int j = j0; j < j1; ++j)
      numValid += mData[static_cast<int64_t>(i) * mWidth + j].cnt > 0;
  auto forValid = [&](auto&& visit) {
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j) {
        CntZ& p = mData[static_cast<int64_t>(i) * mWidth + j];
        if (p.cnt > 0)
          visit(p);
      }
  };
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
  if (!readOffset(ptr, nBytesRemaining, flag >> 6, offset))
    return false;
  if (mode == 3) {
    forValid([&](CntZ& p) { p.z = offset; });
    return true;
  }
  const size_t tilePixels = static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0);
  if (!BitStuffer::read(ptr, nBytesRemaining, mElements, tilePixels) ||
      mElements.size() != (mAllValid ? tilePixels : numValid))
    return false;
  bool ok = true;
  auto valueOf = [&](uint32_t element) {
    const double v = static_cast<double>(offset) + static_cast<double>(element) * 2 * maxZError;
    // A finite double beyond float's range has no float value.
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX) {
      ok = false;
      return 0.0f;
    }
    const float f = static_cast<float>(v);
    return maxZInImg < f ? maxZInImg : f;
  };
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
