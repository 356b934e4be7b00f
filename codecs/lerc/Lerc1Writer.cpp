//===- codecs/lerc/Lerc1Writer.cpp - LERC1 blobs and raw image dumps ------===//
#include "codecs/lerc/Lerc1Writer.h"

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/Lerc1Layout.h"
#include "codecs/lerc/Lerc1Messages.h"
#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/RLE.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <new>

namespace LercNS {
namespace writer {

namespace {

// Encodes an image of counts and values as a LERC1 blob, and saves and loads raw image dumps.
// computeNumBytesNeededToWrite plans the blob: findTiling measures candidate tilings by running
// writeTiles with a null cursor. writeParts then runs writeTiles with a real cursor, and
// BitStuffer packs the quantized tiles. The size functions and the tile writers repeat the same
// case tests, and writeTiles compares their byte counts, so a change to one needs the same change
// in the other. mSizeInfo hands a finished plan to write, and mElements is a scratch list the tile
// writers share.
constexpr double kMaxQuantizedRange = 268435456.0; // 2^28: beyond it values are stored raw
// Sizing and compressing the mask must use the same value, or the stream's length would differ
// from the one in the part head.
constexpr int kRunLengthMinRepeat = 5;
constexpr int32_t kLerc1Version = 11;
constexpr int32_t kDumpVersion = 4;
constexpr int32_t kMaxDumpSide = 20000;

void fail(const char* operation, const char* reason) {
  writeLerc1Line(std::string("Error in ") + operation + "(...): " + reason);
}

// The limits are exclusive: 255 elements take one count byte, 256 take two and 65536 take four.
int bytesOfCount(uint32_t n) {
  return n < 256 ? 1 : n < 65536 ? 2 : 4;
}

template <typename V> void putValue(Byte** ptr, V value) {
  writeValue(*ptr, value);
}

/// Writes \p x as the offset type offsetSize chose: int8, int16 or float32.
void putOffset(Byte** ptr, float x, int size) {
  if (size == 1)
    putValue<int8_t>(ptr, static_cast<int8_t>(x));
  else if (size == 2)
    putValue<int16_t>(ptr, static_cast<int16_t>(x));
  else
    putValue<float>(ptr, x);
}

// The codes run against the sizes: int8 is 2, int16 is 1 and float32 is 0, as readLerc1Offset
// expects.
int offsetTypeCode(int size) {
  return size == 1 ? 2 : size == 2 ? 1 : 0;
}

/// Counts are whole when they lie within 0.0001 of trunc(c + 0.5).
float wholeDeviation(float c) {
  return std::fabs(c - std::trunc(c + 0.5f));
}

} // namespace

//===--- BitStuffer -------------------------------------------------------===//

uint32_t BitStuffer::computeSize(uint32_t numElements, uint32_t maxElement) {
  const int bits = bitLength(maxElement);
  const uint64_t numBits = static_cast<uint64_t>(numElements) * static_cast<uint64_t>(bits);
  const uint64_t numWords = (numBits + 31) / 32;
  const uint32_t tail = static_cast<uint32_t>(numBits % 32);
  // The last word drops the bytes it does not need. Five elements of 3 bits make 15 bits: one
  // word, of which two bytes are unused, so the block takes 1 + 1 + 4 - 2 = 4 bytes.
  const uint32_t unused = tail == 0 ? 0 : 4 - (tail + 7) / 8;
  return static_cast<uint32_t>(1 + bytesOfCount(numElements) + 4 * numWords - unused);
}

bool BitStuffer::write(Byte** ptr, const std::vector<uint32_t>& elements) {
  if (!ptr || !*ptr)
    return false;
  if (elements.empty()) {
    fail("BitStuffer::write", "no data to write");
    return false;
  }
  uint32_t maxElement = 0;
  for (uint32_t e : elements)
    maxElement = e > maxElement ? e : maxElement;
  const int bits = bitLength(maxElement);
  const uint32_t numElements = static_cast<uint32_t>(elements.size());
  const int countBytes = bytesOfCount(numElements);
  // The low bits hold the element width and the top two the width of the count: 0 for four bytes,
  // 1 for two, 2 for one. Elements of 3 bits with a one-byte count give 3 + 128 = 131.
  putValue<Byte>(ptr, static_cast<Byte>(bits + 64 * (countBytes == 4 ? 0 : 3 - countBytes)));
  if (countBytes == 1)
    putValue<Byte>(ptr, static_cast<Byte>(numElements));
  else if (countBytes == 2)
    putValue<uint16_t>(ptr, static_cast<uint16_t>(numElements));
  else
    putValue<uint32_t>(ptr, numElements);
  // When the elements are all 0, the header and the count are the whole block; computeSize agrees,
  // since zero bits need zero words.
  if (bits == 0)
    return true;

  const uint64_t numBits = static_cast<uint64_t>(numElements) * static_cast<uint64_t>(bits);
  const uint32_t tail = static_cast<uint32_t>(numBits % 32);
  const uint32_t unused = tail == 0 ? 0 : 4 - (tail + 7) / 8;
  Byte* out = *ptr;
  // At most 31 bits wait here before an element is added, so a 32-bit element still fits in 64.
  // Bits already written stay above accBits and fall away in the cast to 32 bits.
  uint64_t acc = 0;
  int accBits = 0;
  for (uint32_t e : elements) {
    acc = (acc << bits) | e;
    accBits += bits;
    if (accBits >= 32) {
      accBits -= 32;
      writeValue<uint32_t>(out, static_cast<uint32_t>(acc >> accBits));
    }
  }
  if (accBits > 0) {
    // The partial last word keeps its top bytes only; it is stored whole,
    // so its dropped low bytes land as zeros past the block.
    const uint32_t last = static_cast<uint32_t>(acc << (32 - accBits)) >> (8 * unused);
    // This store can reach three bytes past the block's end, so the buffer needs that much spare
    // room after the last tile. The cursor then steps back by the unused bytes, and whatever
    // follows overwrites them.
    writeValue<uint32_t>(out, last);
  }
  *ptr = out - unused;
  return true;
}

//===--- Image and TImage -------------------------------------------------===//

Image::~Image() = default;

template <typename Element> bool TImage<Element>::resize(int32_t width, int32_t height) {
  if (width < 1 || height < 1)
    return false;
  // A matching size keeps the buffer and its pixels, so callers must not expect a cleared image.
  if (width == mWidth && height == mHeight && mData)
    return true;
  // The old buffer goes before the new one is requested, which keeps both from being held at once;
  // if the allocation fails, the image is left empty.
  clear();
  mData.reset(new (std::nothrow) Element[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!mData) {
    writeLerc1Line("TImage::resize(...) failed");
    return false;
  }
  mWidth = width;
  mHeight = height;
  return true;
}

template <typename Element> void TImage<Element>::clear() {
  mData.reset();
  mWidth = 0;
  mHeight = 0;
}

template <typename Element> bool TImage<Element>::assign(const TImage& other) {
  if (this == &other)
    return true;
  // Copying an image without data succeeds and empties this one, but still takes over its type.
  if (!other.mData) {
    clear();
    mType = other.mType;
    return true;
  }
  if (!resize(other.mWidth, other.mHeight))
    return false;
  mType = other.mType;
  std::memcpy(static_cast<void*>(mData.get()), other.mData.get(), sizeof(Element) * pixelCount());
  return true;
}

template <typename Element> bool TImage<Element>::write(std::ostream& out) const {
  if (!out.good())
    return false;
  const std::string type = typeName();
  out.write(type.data(), static_cast<std::streamsize>(type.size()));
  const int32_t head[4] = {kDumpVersion, mType, mHeight, mWidth};
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  if (out.good() && mData)
    out.write(reinterpret_cast<const char*>(mData.get()), static_cast<std::streamsize>(sizeof(Element) * pixelCount()));
  return out.good();
}

template <typename Element> bool TImage<Element>::write(const std::string& fileName) const {
  std::ofstream out(fileName, std::ios::out | std::ios::binary);
  if (!out.is_open()) {
    writeLerc1Line("TImage::write( ... ): cannot open file \"" + fileName + "\"");
    return false;
  }
  return write(static_cast<std::ostream&>(out));
}

template <typename Element> bool TImage<Element>::read(std::istream& in) {
  if (!in.good())
    return false;
  const std::string expected = typeName();
  std::string type(expected.size(), '\0');
  in.read(&type[0], static_cast<std::streamsize>(type.size()));
  // Cutting the string to the bytes actually read makes a short stream fail the comparison, and
  // the message then shows what was there.
  type.resize(static_cast<size_t>(in.gcount()));
  if (type != expected) {
    writeLerc1Line("TImage::read( ... ): image is of type " + type + ", not of type " + expected);
    return false;
  }
  int32_t head[4] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (!in.good())
    return false;
  const int32_t type32 = head[1], height = head[2], width = head[3];
  if (type32 != mType) {
    writeLerc1Line("TImage::read( ... ): image type mismatch");
    return false;
  }
  // The sides come from the stream, so they are limited before resize multiplies them and
  // allocates.
  if (width > kMaxDumpSide || height > kMaxDumpSide) {
    writeLerc1Line("TImage::read( ... ): image too large, width or height > 20,000");
    return false;
  }
  if (width < 1 || height < 1)
    return false;
  if (!resize(width, height))
    return false;
  // If the stream ends early the result is false, but the image already has its new size and
  // partly read pixels, so callers must not use it then.
  in.read(reinterpret_cast<char*>(mData.get()), static_cast<std::streamsize>(sizeof(Element) * pixelCount()));
  return in.good();
}

template <typename Element> bool TImage<Element>::read(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    writeLerc1Line("TImage::read( ... ): cannot open file \"" + fileName + "\"");
    return false;
  }
  return read(static_cast<std::istream&>(in));
}

// The member templates are defined in this source file, so another element type needs its own
// instantiation here.
template class TImage<CntZ>;

//===--- CntZImage: sizes -------------------------------------------------===//

int CntZImage::offsetSize(float x) {
  // Whole numbers take the smallest type that holds them: 100 takes 1 byte, 200 takes 2 and 40000
  // takes 4. A fraction such as 2.5, or a NaN, differs from its truncation and is kept as a float.
  const float t = std::trunc(x);
  if (t == x && t >= -128.0f && t <= 127.0f)
    return 1;
  if (t == x && t >= -32768.0f && t <= 32767.0f)
    return 2;
  return 4;
}

int32_t CntZImage::countTileSize(int64_t numPixels, float cntMin, float cntMax, bool countsNotWhole) {
  // The tests here and their order must match writeCntTile. A tile whose counts are all 0, -1 or 1
  // is just its flag byte.
  if (cntMin == cntMax && (cntMin == 0 || cntMin == -1 || cntMin == 1))
    return 1;
  if (countsNotWhole || static_cast<double>(cntMax - cntMin) > kMaxQuantizedRange)
    return static_cast<int32_t>(1 + 4 * numPixels);
  // For 64 whole counts from 3 to 10 the offset 3 takes one byte and the largest element 7 takes 3
  // bits. That is 24 data bytes, 26 with the block's header and count, and 28 for the tile,
  // against 257 bytes stored raw.
  const float offset = std::floor(cntMin + 0.5f);
  const uint32_t maxElement = static_cast<uint32_t>(std::trunc(cntMax - cntMin + 0.5f));
  return 1 + offsetSize(offset) +
         static_cast<int32_t>(BitStuffer::computeSize(static_cast<uint32_t>(numPixels), maxElement));
}

int32_t CntZImage::zTileSize(int64_t numValid, float zMin, float zMax, double maxError) {
  if (numValid == 0 || (zMin == 0 && zMax == 0))
    return 1;
  // The range counts quantization steps of 2 × maxError. Values from 10 to 20 with an error of 0.5
  // span 10 steps, so the elements need 4 bits. An error of 0 has no step; the test avoids the
  // division and the values are stored raw.
  const double range = maxError == 0 ? 0 : static_cast<double>(zMax - zMin) / (2 * maxError);
  if (maxError == 0 || range > kMaxQuantizedRange)
    return static_cast<int32_t>(1 + 4 * numValid);
  // The result is 0 when the values spread over less than maxError. The tile is then just its
  // offset, and a pixel read back as zMin is off by less than maxError.
  const uint32_t maxElement = static_cast<uint32_t>(std::trunc(range + 0.5));
  return 1 + offsetSize(zMin) +
         static_cast<int32_t>(maxElement > 0 ? BitStuffer::computeSize(static_cast<uint32_t>(numValid), maxElement)
                                             : 0);
}

bool CntZImage::computeCntStats(int32_t i0, int32_t i1, int32_t j0, int32_t j1, float& cntMin, float& cntMax) const {
  if (i0 < 0 || j0 < 0 || i1 > mHeight || j1 > mWidth) {
    fail("CntZImage::computeCntStats", "input frame exceeds image boundaries");
    return false;
  }
  cntMin = FLT_MAX;
  cntMax = -FLT_MAX;
  for (int32_t i = i0; i < i1; ++i) {
    const CntZ* row = mData.get() + static_cast<size_t>(i) * mWidth;
    for (int32_t j = j0; j < j1; ++j) {
      const float c = row[j].cnt;
      cntMin = c < cntMin ? c : cntMin;
      cntMax = c > cntMax ? c : cntMax;
    }
  }
  return true;
}

bool CntZImage::computeZStats(int32_t i0, int32_t i1, int32_t j0, int32_t j1, float& zMin, float& zMax,
                              int64_t& numValid) const {
  if (i0 < 0 || j0 < 0 || i1 > mHeight || j1 > mWidth) {
    fail("CntZImage::computeZStats", "input frame exceeds image boundaries");
    return false;
  }
  zMin = FLT_MAX;
  zMax = -FLT_MAX;
  numValid = 0;
  for (int32_t i = i0; i < i1; ++i) {
    const CntZ* row = mData.get() + static_cast<size_t>(i) * mWidth;
    for (int32_t j = j0; j < j1; ++j)
      if (row[j].cnt > 0) {
        const float z = row[j].z;
        zMin = z < zMin ? z : zMin;
        zMax = z > zMax ? z : zMax;
        ++numValid;
      }
  }
  // The starting extremes must not leave this function when no pixel is valid: writeTiles folds
  // the tile's maximum into the part's maximum.
  if (numValid == 0)
    zMin = zMax = 0;
  return true;
}

bool CntZImage::fillValidMask(LercNS::BitMask& mask) const {
  if (!mask.setSize(mWidth, mHeight))
    return false;
  mask.setAllInvalid();
  const int64_t n = static_cast<int64_t>(pixelCount());
  for (int64_t k = 0; k < n; ++k)
    if (mData[k].cnt > 0)
      mask.setValid(k);
  return true;
}

uint32_t CntZImage::computeNumBytesNeededToWrite(double maxError, bool valuesOnly, SizeInfo& info) {
  // A negative or NaN error has no quantization step; refusing it keeps the
  // element computations defined.
  if (!(maxError >= 0))
    return 0;
  SizeInfo result;
  // The type string takes 10 bytes; four 32-bit integers and the double for the error take the
  // other 24.
  uint64_t size = 10 + 24;
  if (!valuesOnly) {
    float cntMin = 0, cntMax = 0;
    if (!mData || !computeCntStats(0, mHeight, 0, mWidth, cntMin, cntMax))
      return 0;
    // Equal counts need no tiles or mask: the part is its head, which carries the count as its
    // maximum.
    if (cntMin == cntMax) {
      result.countMax = cntMax;
      result.countsNotWhole = wholeDeviation(cntMax) > 0.0001f;
    } else {
      // The largest deviation decides for the whole image, so one fractional count switches its
      // tiles to raw floats, except those that are constant 0, -1 or 1.
      float deviation = 0;
      const size_t n = pixelCount();
      for (size_t k = 0; k < n; ++k) {
        const float d = wholeDeviation(mData[k].cnt);
        deviation = d > deviation ? d : deviation;
      }
      result.countsNotWhole = deviation > 0.0001f;
      // Whole counts with minimum 0 and maximum 1 say no more than which pixels are valid, so they
      // go to the run-length coded mask below; other mixes need tiles.
      if (result.countsNotWhole || cntMin != 0 || cntMax != 1) {
        if (!findTiling(false, 0, result.countsNotWhole, result.countTileRows, result.countTileCols, result.countBytes,
                        result.countMax)) {
          fail("CntZImage::computeNumBytesNeededToWrite", "find cnt tiling failed");
          return 0;
        }
      } else {
        LercNS::BitMask mask;
        if (!fillValidMask(mask))
          return 0;
        result.countBytes =
            static_cast<int32_t>(RLE(kRunLengthMinRepeat).computeNumBytes(mask.bits(), mask.numBytes()));
        result.countMax = cntMax;
      }
    }
    size += 16 + static_cast<uint64_t>(result.countBytes);
  }
  if (!mData || !findTiling(true, maxError, false, result.valueTileRows, result.valueTileCols, result.valueBytes,
                            result.valueMax)) {
    fail("CntZImage::computeNumBytesNeededToWrite", "find z tiling failed");
    return 0;
  }
  size += 16 + static_cast<uint64_t>(result.valueBytes);
  // The blob and its 3 spare bytes must stay addressable by 32-bit sizes.
  if (size + 3 > UINT32_MAX)
    return 0;
  // The error is kept with the plan because write reuses a stored plan when its error matches. The
  // caller's info is replaced on success alone; a failure returns 0 and leaves it untouched.
  result.maxError = maxError;
  info = result;
  return static_cast<uint32_t>(size);
}

//===--- CntZImage: tiles -------------------------------------------------===//

bool CntZImage::findTiling(bool valuePart, double maxError, bool countsNotWhole, int32_t& tileRows, int32_t& tileCols,
                           int32_t& numBytes, float& maxValue) {
  int32_t bestBytes = 0;
  // A null cursor makes writeTiles measure without writing. This single-tile pass also supplies
  // the maximum for the part head; maxima from finer tilings are ignored, since a tile without
  // valid pixels would bring a 0 into them.
  if (!writeTiles(valuePart, maxError, countsNotWhole, 1, 1, nullptr, bestBytes, maxValue)) {
    fail("CntZImage::findTiling", "write tiles failed");
    return false;
  }
  tileRows = 1;
  tileCols = 1;
  numBytes = bestBytes;
  // A single byte is the flag of a constant tile, and no tiling can be smaller.
  if (bestBytes == 1)
    return true;
  static const int kTileEdges[] = {8, 11, 15, 20, 32, 64};
  int32_t previousBytes = 0;
  for (size_t k = 0; k < sizeof kTileEdges / sizeof kTileEdges[0]; ++k) {
    // The division gives tile counts, not edges: a side of 100 with edge 8 gives 12, which
    // lerc1TileRanges turns into 12 tiles of 8 and one of 4.
    const int32_t rows = mHeight / kTileEdges[k], cols = mWidth / kTileEdges[k];
    // The edges grow, so once the image is smaller than one edge the later ones do not fit either.
    // One tile each way was already measured above.
    if (rows == 0 || cols == 0 || (rows == 1 && cols == 1))
      break;
    int32_t bytes = 0;
    float ignored = 0;
    if (!writeTiles(valuePart, maxError, countsNotWhole, rows, cols, nullptr, bytes, ignored)) {
      fail("CntZImage::findTiling", "write tiles failed");
      return false;
    }
    // The strict comparison keeps the earlier tiling on a tie.
    if (bytes < numBytes) {
      numBytes = bytes;
      tileRows = rows;
      tileCols = cols;
    }
    // The search stops at the first edge that costs more than the one before it. Sizes of 900, 850
    // and 870 end it at the third edge with 850 kept, and larger edges are not tried.
    if (k > 0 && bytes > previousBytes)
      break;
    previousBytes = bytes;
  }
  return true;
}

bool CntZImage::writeTiles(bool valuePart, double maxError, bool countsNotWhole, int32_t tileRows, int32_t tileCols,
                           Byte** ptr, int32_t& numBytes, float& maxValue) {
  if (tileRows < 1 || tileCols < 1)
    return false;
  // The sum is kept in 64 bits and checked at the end, because the part head stores the size as a
  // signed 32-bit integer.
  int64_t total = 0;
  maxValue = -FLT_MAX;
  const auto rowRanges = lerc1TileRanges(mHeight, tileRows);
  const auto colRanges = lerc1TileRanges(mWidth, tileCols);
  for (const auto& rows : rowRanges)
    for (const auto& cols : colRanges) {
      const int32_t i0 = rows.first, i1 = rows.second, j0 = cols.first, j1 = cols.second;
      int32_t expected = 0;
      float tileMin = 0, tileMax = 0;
      int64_t numValid = 0;
      if (valuePart) {
        if (!computeZStats(i0, i1, j0, j1, tileMin, tileMax, numValid)) {
          fail("CntZImage::writeTiles", "compute stats failed");
          return false;
        }
        expected = zTileSize(numValid, tileMin, tileMax, maxError);
      } else {
        if (!computeCntStats(i0, i1, j0, j1, tileMin, tileMax)) {
          fail("CntZImage::writeTiles", "compute stats failed");
          return false;
        }
        expected = countTileSize(static_cast<int64_t>(i1 - i0) * (j1 - j0), tileMin, tileMax, countsNotWhole);
      }
      maxValue = tileMax > maxValue ? tileMax : maxValue;
      total += expected;
      if (ptr) {
        int32_t written = 0;
        const bool ok = valuePart ? writeZTile(ptr, written, i0, i1, j0, j1, numValid, tileMin, tileMax, maxError)
                                  : writeCntTile(ptr, written, i0, i1, j0, j1, tileMin, tileMax, countsNotWhole);
        if (!ok) {
          fail("CntZImage::writeTiles", "write tile failed");
          return false;
        }
        // Part sizes are declared from the computed numbers, so a tile of another length would
        // make a reader look for the next part in the wrong place.
        if (written != expected) {
          fail("CntZImage::writeTiles", "num bytes written differs from num bytes computed");
          return false;
        }
      }
    }
  if (total > INT32_MAX)
    return false;
  numBytes = static_cast<int32_t>(total);
  return true;
}

bool CntZImage::writeCntTile(Byte** ptr, int32_t& numBytes, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                             float cntMin, float cntMax, bool countsNotWhole) {
  Byte* const start = *ptr;
  if (cntMin == cntMax && (cntMin == 0 || cntMin == -1 || cntMin == 1)) {
    // Flags 2, 3 and 4 stand for the counts 0, -1 and 1, as readCountTile reads them.
    putValue<Byte>(ptr, static_cast<Byte>(cntMin == 0 ? 2 : cntMin == -1 ? 3 : 4));
    numBytes = 1;
    return true;
  }
  if (countsNotWhole || static_cast<double>(cntMax - cntMin) > kMaxQuantizedRange) {
    putValue<Byte>(ptr, 0);
    for (int32_t i = i0; i < i1; ++i)
      for (int32_t j = j0; j < j1; ++j)
        putValue<float>(ptr, (*this)(i, j).cnt);
    numBytes = static_cast<int32_t>(*ptr - start);
    return true;
  }
  const float offset = std::floor(cntMin + 0.5f);
  const int size = offsetSize(offset);
  // Mode 1 goes in the low six bits and the offset type in the top two. An offset of 3 fits int8,
  // code 2, so the flag is 1 + 128 = 129.
  putValue<Byte>(ptr, static_cast<Byte>(1 + 64 * offsetTypeCode(size)));
  putOffset(ptr, offset, size);
  mElements.clear();
  // Elements carry no positions, so the order, row by row within the tile, is part of the format
  // and must match the reader's loops.
  for (int32_t i = i0; i < i1; ++i)
    for (int32_t j = j0; j < j1; ++j)
      mElements.push_back(static_cast<uint32_t>(std::trunc((*this)(i, j).cnt - offset + 0.5f)));
  if (!BitStuffer::write(ptr, mElements)) {
    fail("CntZImage::writeCntTile", "BitStuffer::write(...) failed");
    return false;
  }
  numBytes = static_cast<int32_t>(*ptr - start);
  return true;
}

bool CntZImage::writeZTile(Byte** ptr, int32_t& numBytes, int32_t i0, int32_t i1, int32_t j0, int32_t j1,
                           int64_t numValid, float zMin, float zMax, double maxError) {
  Byte* const start = *ptr;
  // Flag 2 covers both a tile without valid pixels and one whose valid values are all 0; the
  // counts tell a reader which it is.
  if (numValid == 0 || (zMin == 0 && zMax == 0)) {
    putValue<Byte>(ptr, 2);
    numBytes = 1;
    return true;
  }
  const double range = maxError == 0 ? 0 : static_cast<double>(zMax - zMin) / (2 * maxError);
  if (maxError == 0 || range > kMaxQuantizedRange) {
    putValue<Byte>(ptr, 0);
    int64_t count = 0;
    for (int32_t i = i0; i < i1; ++i)
      for (int32_t j = j0; j < j1; ++j) {
        const CntZ& p = (*this)(i, j);
        if (p.cnt > 0) {
          putValue<float>(ptr, p.z);
          ++count;
        }
      }
    numBytes = static_cast<int32_t>(*ptr - start);
    // The tile holds no count of its own here: a reader takes as many floats as there are valid
    // pixels, so the two numbers must agree.
    return count == numValid;
  }
  const int size = offsetSize(zMin);
  const uint32_t maxElement = static_cast<uint32_t>(std::trunc(range + 0.5));
  // Mode 3 is an offset alone and mode 1 an offset with a block. A zMin of 2.5 is kept as float32,
  // code 0, so the flag is then just 3 or 1.
  putValue<Byte>(ptr, static_cast<Byte>((maxElement == 0 ? 3 : 1) + 64 * offsetTypeCode(size)));
  putOffset(ptr, zMin, size);
  if (maxElement == 0) {
    numBytes = static_cast<int32_t>(*ptr - start);
    return true;
  }
  // With zMin 10 and maxError 0.5 the scale is 1. A value of 12.3 becomes trunc(2.3 + 0.5) = 2 and
  // is read back as 12, within the error allowed.
  const double scale = 1.0 / (2 * maxError);
  mElements.clear();
  for (int32_t i = i0; i < i1; ++i)
    for (int32_t j = j0; j < j1; ++j) {
      const CntZ& p = (*this)(i, j);
      if (p.cnt > 0)
        mElements.push_back(static_cast<uint32_t>(std::trunc(static_cast<double>(p.z - zMin) * scale + 0.5)));
    }
  // The block stores its element count, and readers refuse a value tile whose count differs from
  // its number of valid pixels.
  if (static_cast<int64_t>(mElements.size()) != numValid)
    return false;
  if (!BitStuffer::write(ptr, mElements)) {
    fail("CntZImage::writeZTile", "BitStuffer::write(...) failed");
    return false;
  }
  numBytes = static_cast<int32_t>(*ptr - start);
  return true;
}

//===--- CntZImage: blobs -------------------------------------------------===//

bool CntZImage::writeParts(Byte** ptr, double maxError, const SizeInfo& info, bool valuesOnly) {
  for (int part = valuesOnly ? 1 : 0; part < 2; ++part) {
    const bool valuePart = part == 1;
    const int32_t tileRows = valuePart ? info.valueTileRows : info.countTileRows;
    const int32_t tileCols = valuePart ? info.valueTileCols : info.countTileCols;
    const int32_t numBytes = valuePart ? info.valueBytes : info.countBytes;
    const float maxValue = valuePart ? info.valueMax : info.countMax;
    // The head goes out before the data, in the order readLerc1PartHead takes it, which is why the
    // sizes must be known from the plan.
    putValue<int32_t>(ptr, tileRows);
    putValue<int32_t>(ptr, tileCols);
    putValue<int32_t>(ptr, numBytes);
    putValue<float>(ptr, maxValue);
    Byte* const start = *ptr;
    // The value part is written as tiles here in each case. A count part without tiles is either
    // the mask, when it has bytes, or the head alone.
    if (valuePart || tileRows > 0 || tileCols > 0) {
      int32_t bytes = 0;
      float ignored = 0;
      if (!writeTiles(valuePart, maxError, info.countsNotWhole, tileRows, tileCols, ptr, bytes, ignored)) {
        fail("CntZImage::write", "encode to buffer failed");
        return false;
      }
    } else if (numBytes > 0) {
      LercNS::BitMask mask;
      std::unique_ptr<Byte[]> stream;
      size_t length = 0;
      if (!fillValidMask(mask) || !RLE(kRunLengthMinRepeat).compress(mask.bits(), mask.numBytes(), stream, length))
        return false;
      // A stream of an unexpected length is not copied, so it cannot overrun a buffer sized from
      // the plan. The cursor still moves by its length, which makes the check below fail.
      if (length == static_cast<size_t>(numBytes))
        std::memcpy(*ptr, stream.get(), length);
      *ptr += length;
    }
    if (*ptr - start != numBytes) {
      fail("CntZImage::write", "num bytes written differs from num bytes computed");
      return false;
    }
  }
  return true;
}

bool CntZImage::write(Byte** ptr, double maxError, bool useInfo, bool valuesOnly) {
  if (!ptr || !*ptr) {
    fail("CntZImage::write", "output stream not ok");
    return false;
  }
  if (pixelCount() == 0 || !mData) {
    fail("CntZImage::write", "no data to write");
    return false;
  }
  const std::string type = typeName();
  // The caller must supply room for the whole blob plus three spare bytes, since the last packed
  // word may be stored past the end.
  std::memcpy(*ptr, type.data(), type.size());
  *ptr += type.size();
  putValue<int32_t>(ptr, kLerc1Version);
  putValue<int32_t>(ptr, mType);
  putValue<int32_t>(ptr, mHeight);
  putValue<int32_t>(ptr, mWidth);
  putValue<double>(ptr, maxError);

  SizeInfo fresh;
  const SizeInfo* info = &mSizeInfo;
  // A stored plan is reused when asked for and made for the same error. The pixels are not
  // compared, so the caller must not have changed them since.
  if (!useInfo || mSizeInfo.maxError != maxError) {
    // The header is already written at this point, so on false the caller's cursor has moved and
    // the buffer holds an incomplete blob.
    if (computeNumBytesNeededToWrite(maxError, valuesOnly, fresh) == 0)
      return false;
    info = &fresh;
  }
  return writeParts(ptr, maxError, *info, valuesOnly);
}

bool CntZImage::write(std::ostream& out, double maxError, bool useInfo, bool valuesOnly) {
  if (!out.good()) {
    fail("CntZImage::write", "output stream not ok");
    return false;
  }
  if (pixelCount() == 0 || !mData) {
    fail("CntZImage::write", "no data to write");
    return false;
  }
  SizeInfo fresh;
  const SizeInfo* info = &mSizeInfo;
  if (!useInfo || mSizeInfo.maxError != maxError) {
    if (computeNumBytesNeededToWrite(maxError, valuesOnly, fresh) == 0)
      return false;
    info = &fresh;
  }
  // This repeats the sum of computeNumBytesNeededToWrite from the plan: 34 header bytes, then 16
  // per part head plus that part's data.
  const size_t size =
      34 + (valuesOnly ? 0 : 16 + static_cast<size_t>(info->countBytes)) + 16 + static_cast<size_t>(info->valueBytes);
  // The three extra bytes take the overhang of the last packed word and are not sent to the
  // stream.
  std::unique_ptr<Byte[]> block(new (std::nothrow) Byte[size + 3]());
  if (!block) {
    fail("CntZImage::write", "allocate buffer failed");
    return false;
  }
  Byte* cursor = block.get();
  // The plan is lent to the member so that the buffer write finds it, with a matching error, and
  // skips a second tiling search. The former plan is put back before the result is tested, so it
  // returns on failure as well.
  const SizeInfo kept = mSizeInfo;
  mSizeInfo = *info;
  const bool ok = write(&cursor, maxError, true, valuesOnly);
  mSizeInfo = kept;
  if (!ok)
    return false;
  out.write(reinterpret_cast<const char*>(block.get()), static_cast<std::streamsize>(size));
  if (!out.good()) {
    fail("CntZImage::write", "write out buffer failed");
    return false;
  }
  return true;
}

} // namespace writer
} // namespace LercNS
