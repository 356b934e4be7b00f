//===- codecs/lerc/Lerc2Encoder.cpp - Writing LERC2 blobs -----------------===//
#include "codecs/lerc/Lerc2.h"

#include "codecs/lerc/LercBytes.h"
#include "codecs/lerc/MsbWords.h"
#include "codecs/lerc/RLE.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace LercNS {

namespace {

constexpr char kLerc2Key[] = "Lerc2 ";
constexpr int kKeyLength = 6;
constexpr int32_t kWriteVersion = 3;
// computeBlobSize measures the mask and writeMask compresses it with this same value; if the two
// differed, finishBlob would find the wrong length.
constexpr int kMinRun = 5;
constexpr int kChecksumOffset = 10;
constexpr int kChecksumStart = 14;

// These values go into the low two bits of each tile's head byte and readTile compares them as
// plain numbers, so they are part of the format.
enum TileMode : Byte { RawValues = 0, BitStuffed = 1, ConstantZero = 2, ConstantOffset = 3 };

// Bytes taken by a stored tile offset, indexed by the numeric Lerc2DataType.
constexpr int kTypeSizes[8] = {1, 1, 2, 2, 4, 4, 4, 8};

bool fitsIntegral(double v, double lo, double hi) {
  return v >= lo && v <= hi && v == std::floor(v);
}

} // namespace

Lerc2::~Lerc2() = default;

// Keeps a copy of the mask and takes the band size from it. The checks after the assignment refuse
// a copy whose dimensions differ or that has no bits where the source has some.
bool Lerc2::setMask(const BitMask& mask) {
  mBitMask = mask;
  if (mBitMask.getWidth() != mask.getWidth() || mBitMask.getHeight() != mask.getHeight() ||
      (mask.numBytes() > 0 && mBitMask.bits() == nullptr))
    return false;
  mHeader.cols = mask.getWidth();
  mHeader.rows = mask.getHeight();
  mHeader.validPixelCount = mBitMask.countValid();
  return true;
}

// maskBits, if given, must supply the mask's numBytes() bytes; without it all pixels count as
// valid.
bool Lerc2::setSize(int32_t cols, int32_t rows, const Byte* maskBits) {
  if (!mBitMask.setSize(cols, rows))
    return false;
  mHeader.cols = cols;
  mHeader.rows = rows;
  if (maskBits != nullptr) {
    std::memcpy(mBitMask.bits(), maskBits, mBitMask.numBytes());
    mHeader.validPixelCount = mBitMask.countValid();
  } else {
    mBitMask.setAllValid();
    mHeader.validPixelCount = cols * rows;
  }
  return true;
}

// Plans the blob and must run before the write methods: it settles the header fields, the mask
// choice, the tile size, raw or tiled storage and the Huffman codes that they use. The size is
// header + 4 bytes of mask length + mask stream, plus a flag byte and the data unless the band is
// empty or constant. A return of 0 means failure.
template <typename T> uint32_t Lerc2::computeBlobSize(const T* data, double maxError, bool encodeMask) {
  if (data == nullptr)
    return 0;
  const int64_t numPixels = static_cast<int64_t>(mHeader.rows) * mHeader.cols;
  int64_t size = headerSizeToWrite() + 4;
  mEncodeMask = encodeMask;
  if (mHeader.validPixelCount > 0 && mHeader.validPixelCount < numPixels && encodeMask)
    size += static_cast<int64_t>(RLE(kMinRun).computeNumBytes(mBitMask.bits(), mBitMask.numBytes()));

  const Lerc2DataType type = lerc2DataTypeOf<T>();
  if (type == Lerc2DataType::Undefined)
    return 0;
  mHeader.dataType = static_cast<int32_t>(type);
  if constexpr (std::is_floating_point_v<T>) {
    // A non-finite value would reach the quantizer's integer conversions.
    for (int64_t k = 0; k < numPixels; ++k)
      if (isValid(k) && !std::isfinite(data[k]))
        return 0;
  } else {
    // Integer types use whole error bounds, or 0.5 for lossless storage: 2.7 becomes 2, while 0
    // and 0.7 become 0.5. With 0.5 the quantization step is 1.
    maxError = std::max(0.5, std::floor(maxError));
  }
  mHeader.version = kWriteVersion;
  mHeader.maxError = maxError;
  mHeader.minValue = 0;
  mHeader.maxValue = 0;
  mHeader.blockSize = mMicroBlockSize;
  mHeader.blobSize = static_cast<int32_t>(size);
  if (mHeader.validPixelCount == 0)
    return static_cast<uint32_t>(size);

  // Largest quantized range a tile may have, 2^15 - 1 for types up to 16 bits and 2^30 - 1 for the
  // rest. writeTiles stores tiles with a wider range raw.
  mMaxValToQuantize = mHeader.dataType <= static_cast<int32_t>(Lerc2DataType::UInt16) ? 32767 : 1073741823;
  mWriteRawValues = false;
  int64_t numBytes = 0;
  // This first pass has no output pointer, so it just measures. It also fills the header's minimum
  // and maximum, which the constant-band test below depends on.
  if (!writeTiles(data, nullptr, numBytes, mHeader.minValue, mHeader.maxValue))
    return 0;
  if (mHeader.minValue == mHeader.maxValue)
    return static_cast<uint32_t>(size);

  // Under one bit per pixel, larger tiles may pay off.
  const bool codesWereEmpty = mHuffmanCodes.empty();
  const int64_t rawBytes = static_cast<int64_t>(mHeader.validPixelCount) * static_cast<int64_t>(sizeof(T));
  // For a 100 x 100 band this tries double-sized tiles once the data is under 1250 bytes. The
  // trial pass replaces mHuffmanCodes. If the smaller tiles win after all and had no codes, the
  // trial's codes must be dropped, or the writing pass would emit Huffman data instead of the
  // tiles that were measured.
  if (8 * numBytes < numPixels && numBytes < 4 * rawBytes) {
    mHeader.blockSize = 2 * mMicroBlockSize;
    int64_t numBytes16 = 0;
    double min16 = 0, max16 = 0;
    if (!writeTiles(data, nullptr, numBytes16, min16, max16))
      return 0;
    if (numBytes16 <= numBytes) {
      numBytes = numBytes16;
    } else {
      mHeader.blockSize = mMicroBlockSize;
      if (codesWereEmpty)
        mHuffmanCodes.clear();
    }
  }
  // Raw storage wins ties. The size sum then adds 1 for the flag byte that writeDataSection puts
  // before either layout.
  if (rawBytes <= numBytes) {
    mWriteRawValues = true;
    numBytes = rawBytes;
  }
  const int64_t blobSize = size + 1 + numBytes;
  if (blobSize > std::numeric_limits<int32_t>::max())
    return 0;
  mHeader.blobSize = static_cast<int32_t>(blobSize);
  return static_cast<uint32_t>(blobSize);
}

// Writes the fields in the order readHeader expects, 62 bytes in all, and advances ptr past them.
// The checksum goes in as 0 because the bytes it covers are not written yet; finishBlob fills it
// in. The caller must have made room.
bool Lerc2::writeHeader(Byte*& ptr) const {
  if (ptr == nullptr)
    return false;
  std::memcpy(ptr, kLerc2Key, kKeyLength);
  ptr += kKeyLength;
  writeValue<int32_t>(ptr, kWriteVersion);
  writeValue<uint32_t>(ptr, 0);
  writeValue<int32_t>(ptr, mHeader.rows);
  writeValue<int32_t>(ptr, mHeader.cols);
  writeValue<int32_t>(ptr, mHeader.validPixelCount);
  writeValue<int32_t>(ptr, mHeader.blockSize);
  writeValue<int32_t>(ptr, mHeader.blobSize);
  writeValue<int32_t>(ptr, mHeader.dataType);
  writeValue<double>(ptr, mHeader.maxError);
  writeValue<double>(ptr, mHeader.minValue);
  writeValue<double>(ptr, mHeader.maxValue);
  return true;
}

// A length of 0 stands for a mask that is all valid or all invalid, or, in later bands, for one
// that repeats the earlier mask. readMask tells these apart by the valid pixel count.
bool Lerc2::writeMask(Byte*& ptr) const {
  if (ptr == nullptr)
    return false;
  const int64_t numPixels = static_cast<int64_t>(mHeader.rows) * mHeader.cols;
  if (mHeader.validPixelCount <= 0 || mHeader.validPixelCount >= numPixels || !mEncodeMask) {
    writeValue<int32_t>(ptr, 0);
    return true;
  }
  std::unique_ptr<Byte[]> stream;
  size_t streamLength = 0;
  if (!RLE(kMinRun).compress(mBitMask.bits(), mBitMask.numBytes(), stream, streamLength))
    return false;
  writeValue<int32_t>(ptr, static_cast<int32_t>(streamLength));
  std::memcpy(ptr, stream.get(), streamLength);
  ptr += streamLength;
  return true;
}

// Bands without valid pixels or with a single value write nothing, since the header already
// describes them. Otherwise writeTiles runs again, now with output, and its size and range results
// are dropped because the header is already written.
template <typename T> bool Lerc2::writeDataSection(const T* data, Byte*& ptr) {
  if (mHeader.validPixelCount == 0 || mHeader.minValue == mHeader.maxValue)
    return true;
  if (mWriteRawValues) {
    *ptr++ = 1;
    const int64_t numPixels = static_cast<int64_t>(mHeader.rows) * mHeader.cols;
    for (int64_t k = 0; k < numPixels; ++k)
      if (isValid(k))
        writeValue<T>(ptr, data[k]);
    return true;
  }
  *ptr++ = 0;
  int64_t numBytes = 0;
  double zMin = 0, zMax = 0;
  return writeTiles(data, &ptr, numBytes, zMin, zMax);
}

// A length that differs from blobSize means that the planning and writing passes disagreed, and
// the blob is refused. The checksum goes into bytes 10-13, outside the range it is computed over.
bool Lerc2::finishBlob(Byte* start, const Byte* end) const {
  if (start == nullptr || end - start != mHeader.blobSize)
    return false;
  const uint32_t checksum = computeChecksum(start + kChecksumStart, static_cast<size_t>(end - start - kChecksumStart));
  std::memcpy(start + kChecksumOffset, &checksum, 4);
  return true;
}

// A Fletcher-style sum over 16-bit words read high byte first, so bytes 01 02 count as 0x0102 on
// any machine. Folding the carries back after at most 359 words keeps sum2 below 2^32. An odd last
// byte counts as the high half of a word. decode and finishBlob both use it, so a change would
// make existing blobs fail.
uint32_t Lerc2::computeChecksum(const Byte* bytes, size_t length) {
  uint32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
  size_t words = length / 2;
  while (words > 0) {
    size_t block = std::min<size_t>(words, 359);
    words -= block;
    for (; block > 0; --block, bytes += 2) {
      sum1 += (static_cast<uint32_t>(bytes[0]) << 8) | bytes[1];
      sum2 += sum1;
    }
    sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
    sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
  }
  if (length & 1) {
    sum1 += static_cast<uint32_t>(bytes[0]) << 8;
    sum2 += sum1;
  }
  sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
  sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
  return (sum2 << 16) | sum1;
}

// Runs twice per band with the same decisions: with a null ppByte it measures size and range and
// picks the Huffman codes, then with an output pointer it writes. The two passes are tied together
// by mHeader and by mHuffmanCodes, where an empty table means tiles. Anything that changes a
// choice in just one pass makes the lengths disagree.
template <typename T>
bool Lerc2::writeTiles(const T* data, Byte** ppByte, int64_t& numBytes, double& zMin, double& zMax) {
  if (data == nullptr)
    return false;
  const bool writing = ppByte != nullptr;
  numBytes = 0;
  zMin = std::numeric_limits<double>::max();
  zMax = -zMin;

  const bool huffmanCandidate =
      mHeader.dataType <= static_cast<int32_t>(Lerc2DataType::UInt8) && mHeader.maxError == 0.5;
  int64_t huffmanBytes = 0;
  if (huffmanCandidate) {
    numBytes = 1;
    if (writing) {
      if (!mHuffmanCodes.empty()) {
        *(*ppByte)++ = 1;
        // Huffman output replaces the tiles completely, so this path returns before the tile loop.
        HuffmanCodec codec;
        return codec.setCodes(mHuffmanCodes) && codec.writeCodeTable(*ppByte) &&
               encodeHuffman(data, *ppByte, zMin, zMax);
      }
      *(*ppByte)++ = 0;
    } else {
      // The tile loop still runs after the codes are found, because the tile size is needed for
      // comparison and the loop gathers the band's range.
      std::vector<int32_t> histogram;
      if (!computeHuffmanHistogram(data, histogram))
        return false;
      HuffmanCodec codec;
      int32_t huffmanSize = 0;
      double bitsPerValue = 0;
      if (codec.computeCodes(histogram) && codec.computeCompressedSize(histogram, huffmanSize, bitsPerValue)) {
        mHuffmanCodes = codec.getCodes();
        huffmanBytes = huffmanSize;
      } else {
        mHuffmanCodes.clear();
      }
    }
  }

  const int rows = mHeader.rows;
  const int cols = mHeader.cols;
  const int blockSize = mHeader.blockSize;
  const double maxError = mHeader.maxError;
  const double invScale = 1 / (2 * maxError);
  int64_t tileBytes = 0;
  for (int i0 = 0; i0 < rows; i0 += blockSize) {
    const int i1 = std::min(rows, i0 + blockSize);
    for (int j0 = 0; j0 < cols; j0 += blockSize) {
      const int j1 = std::min(cols, j0 + blockSize);
      TileStats stats;
      if (!computeTileStats(data, i0, i1, j0, j1, stats))
        return false;
      const int32_t v = stats.numValid;
      if (v > 0) {
        zMin = std::min(zMin, stats.min);
        zMax = std::max(zMax, stats.max);
      }
      // The range is counted in quantization steps. With min 10, max 20 and maxError 2 it is 10 /
      // 4 = 2.5, and maxQuant rounds to 3. The limit is tested before the cast, which would be
      // undefined for a value too large for uint32_t.
      const double range = v > 0 ? (stats.max - stats.min) * invScale : 0;
      const bool quantizable = v > 0 && maxError != 0 && range <= mMaxValToQuantize;
      const uint32_t maxQuant = quantizable ? static_cast<uint32_t>(range + 0.5) : 0;
      bool tryLut = stats.tryLut;
      // While measuring, a plain bit-stuffed tile needs just its count and maxQuant, so quantizing
      // is skipped. The size of the lookup-table form depends on the actual entries and needs them
      // sorted.
      if ((writing || tryLut) && quantizable && maxQuant > 0) {
        if (!quantizeTile(data, i0, i1, j0, j1, stats.min, v))
          return false;
        if (tryLut)
          sortQuantized();
      }

      TileMode mode;
      int64_t count;
      int reducedType = 0;
      int t = 0;
      if (v == 0 || (stats.min == 0 && stats.max == 0)) {
        mode = ConstantZero;
        count = 1;
      } else if (!quantizable) {
        mode = RawValues;
        count = 1 + static_cast<int64_t>(v) * static_cast<int64_t>(sizeof(T));
      } else {
        t = offsetTypeCode<T>(stats.min, reducedType);
        count = 1 + kTypeSizes[reducedType];
        if (maxQuant > 0) {
          mode = BitStuffed;
          count += tryLut ? BitStuffer2::computeNumBytesLut(mSortedQuantized, tryLut)
                          : BitStuffer2::computeNumBytesSimple(static_cast<uint32_t>(v), maxQuant);
        } else {
          mode = ConstantOffset;
        }
        // The reference writer stores a tile raw whenever that is not larger;
        // blobs must match its bytes.
        const int64_t rawCount = 1 + static_cast<int64_t>(v) * static_cast<int64_t>(sizeof(T));
        // A UInt8 tile with one valid pixel shows the tie: head and offset take 2 bytes, head and
        // raw value also take 2, so it is stored raw.
        if (count >= rawCount) {
          mode = RawValues;
          count = rawCount;
        }
      }
      tileBytes += count;
      if (!writing)
        continue;

      Byte*& ptr = *ppByte;
      const Byte* tileStart = ptr;
      // For j0 = 40, ConstantOffset and t = 1, the head is (5 << 2) + 3 + (1 << 6) = 87. The type
      // bits stay 0 in the other two modes, which store no offset.
      Byte head = static_cast<Byte>((((j0 / 8) & 15) << 2) | mode);
      if (mode == BitStuffed || mode == ConstantOffset)
        head |= static_cast<Byte>(t << 6);
      *ptr++ = head;
      if (mode == RawValues) {
        int32_t written = 0;
        forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) {
          writeValue<T>(ptr, data[k]);
          ++written;
        });
        if (written != v)
          return false;
      } else if (mode != ConstantZero) {
        if (!writeOffsetValue(ptr, stats.min, reducedType))
          return false;
        if (mode == BitStuffed) {
          if (mQuantized.size() != static_cast<size_t>(v))
            return false;
          // tryLut is read here as it stands after computeNumBytesLut, so the encoder matches the
          // form whose size was counted.
          if (tryLut ? !mBitStuffer.encodeLut(ptr, mSortedQuantized) : !mBitStuffer.encodeSimple(ptr, mQuantized))
            return false;
        }
      }
      if (ptr - tileStart != count)
        return false;
    }
  }

  if (!huffmanCandidate) {
    numBytes = tileBytes;
  } else if (writing) {
    // When writing, reaching this point means tiles were used. When measuring, Huffman must be
    // strictly smaller to win; otherwise the codes are cleared so that the writing pass puts down
    // flag 0 and tiles.
    numBytes += tileBytes;
  } else if (mHuffmanCodes.empty() || huffmanBytes >= tileBytes) {
    numBytes += tileBytes;
    mHuffmanCodes.clear();
  } else {
    numBytes += huffmanBytes;
  }
  return true;
}

template <typename T>
bool Lerc2::computeTileStats(const T* data, int i0, int i1, int j0, int j1, TileStats& stats) const {
  if (i0 < 0 || j0 < 0 || i1 > mHeader.rows || j1 > mHeader.cols)
    return false;
  int32_t numValid = 0;
  int32_t numSame = 0;
  T prev = 0;
  T lo = 0, hi = 0;
  forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) {
    const T value = data[k];
    if (numValid == 0) {
      lo = hi = value;
    } else if (value < lo) {
      lo = value;
    } else if (value > hi) {
      hi = value;
    }
    // The reference writer compares from the second valid pixel on; a
    // leading 0 does not count as a repeat.
    if (numValid > 0 && value == prev)
      ++numSame;
    prev = value;
    ++numValid;
  });
  stats.numValid = numValid;
  if (numValid > 0) {
    stats.min = static_cast<double>(lo);
    stats.max = static_cast<double>(hi);
  }
  // A lookup table is worth trying when more than half of the valid pixels repeat the one before
  // them. For 5 5 5 7 7 7 there are 4 repeats, and 2 * 4 > 6 holds.
  stats.tryLut = stats.max > stats.min && 2 * numSame > numValid && numValid > 4;
  return true;
}

// Fills mQuantized with one entry per valid pixel, in scan order. Lossless integers store the
// plain difference from min; otherwise the difference is rounded to the nearest step. With
// maxError 2, a pixel 5 above min gives 5 / 4 + 0.5 = 1.75, stored as 1 and decoded as min + 4.
template <typename T>
bool Lerc2::quantizeTile(const T* data, int i0, int i1, int j0, int j1, double min, int32_t numValid) {
  mQuantized.clear();
  const bool lossless = mHeader.dataType < static_cast<int32_t>(Lerc2DataType::Float32) && mHeader.maxError == 0.5;
  const double invScale = 1 / (2 * mHeader.maxError);
  forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) {
    const double value = static_cast<double>(data[k]);
    mQuantized.push_back(lossless ? static_cast<uint32_t>(value - min)
                                  : static_cast<uint32_t>((value - min) * invScale + 0.5));
  });
  return mQuantized.size() == static_cast<size_t>(numValid);
}

// Each entry keeps its original position beside its value, so the tile's order can still be
// recovered after sorting. Equal values sort by position, which makes the result repeatable.
void Lerc2::sortQuantized() {
  mSortedQuantized.resize(mQuantized.size());
  for (size_t i = 0; i < mQuantized.size(); ++i)
    mSortedQuantized[i] = {mQuantized[i], static_cast<uint32_t>(i)};
  std::sort(mSortedQuantized.begin(), mSortedQuantized.end());
}

// Finds a small type that holds a tile's minimum exactly and returns its two-bit code. In an Int32
// band, 200 fits UInt8 (code 3), -5 needs Int16 (code 2) and 40000 needs UInt16 (code 1). The
// tests run from the narrowest type up, so their order matters. The second switch must match
// offsetDataType, or readers would take the wrong number of bytes.
template <typename T> int Lerc2::offsetTypeCode(double value, int& reducedType) const {
  const int dt = mHeader.dataType;
  int t = 0;
  switch (static_cast<Lerc2DataType>(dt)) {
  case Lerc2DataType::Int16: t = fitsIntegral(value, -128, 127) ? 2 : (fitsIntegral(value, 0, 255) ? 1 : 0); break;
  case Lerc2DataType::UInt16: t = fitsIntegral(value, 0, 255) ? 1 : 0; break;
  case Lerc2DataType::Int32:
    t = fitsIntegral(value, 0, 255)
            ? 3
            : (fitsIntegral(value, -32768, 32767) ? 2 : (fitsIntegral(value, 0, 65535) ? 1 : 0));
    break;
  case Lerc2DataType::UInt32: t = fitsIntegral(value, 0, 255) ? 2 : (fitsIntegral(value, 0, 65535) ? 1 : 0); break;
  case Lerc2DataType::Float32:
    t = fitsIntegral(value, 0, 255) ? 2 : (fitsIntegral(value, -32768, 32767) ? 1 : 0);
    break;
  case Lerc2DataType::Float64:
    if (fitsIntegral(value, -32768, 32767))
      t = 3;
    else if (fitsIntegral(value, -2147483648.0, 2147483647.0))
      t = 2;
    else if (std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value)
      t = 1;
    break;
  default: break;
  }
  switch (static_cast<Lerc2DataType>(dt)) {
  case Lerc2DataType::Int16:
  case Lerc2DataType::Int32: reducedType = dt - t; break;
  case Lerc2DataType::UInt16:
  case Lerc2DataType::UInt32: reducedType = dt - 2 * t; break;
  case Lerc2DataType::Float32: reducedType = t == 0 ? dt : (t == 1 ? 2 : 1); break;
  case Lerc2DataType::Float64: reducedType = t == 0 ? dt : 7 - 2 * t + 1; break;
  default: reducedType = dt; break;
  }
  return t;
}

// The narrowing casts lose nothing because offsetTypeCode has already checked that the value fits
// reducedType.
bool Lerc2::writeOffsetValue(Byte*& ptr, double value, int reducedType) {
  switch (static_cast<Lerc2DataType>(reducedType)) {
  case Lerc2DataType::Int8: writeValue<int8_t>(ptr, static_cast<int8_t>(value)); return true;
  case Lerc2DataType::UInt8: writeValue<uint8_t>(ptr, static_cast<uint8_t>(value)); return true;
  case Lerc2DataType::Int16: writeValue<int16_t>(ptr, static_cast<int16_t>(value)); return true;
  case Lerc2DataType::UInt16: writeValue<uint16_t>(ptr, static_cast<uint16_t>(value)); return true;
  case Lerc2DataType::Int32: writeValue<int32_t>(ptr, static_cast<int32_t>(value)); return true;
  case Lerc2DataType::UInt32: writeValue<uint32_t>(ptr, static_cast<uint32_t>(value)); return true;
  case Lerc2DataType::Float32: writeValue<float>(ptr, static_cast<float>(value)); return true;
  case Lerc2DataType::Float64: writeValue<double>(ptr, value); return true;
  default: return false;
  }
}

namespace {

// The predictor of a pixel: its left neighbour, else the one above, else the
// last valid value before it. Symbols are 8-bit differences, offset by 128
// for signed bytes.
template <typename T, typename Visit>
void scanPredicted(const T* data, int rows, int cols, bool everyValid, const BitMask& mask, Visit&& visit) {
  Byte prev = 0;
  for (int i = 0; i < rows; ++i) {
    const int64_t rowStart = static_cast<int64_t>(i) * cols;
    for (int j = 0; j < cols; ++j) {
      const int64_t k = rowStart + j;
      if (!everyValid && !mask.isValid(k))
        continue;
      Byte predictor;
      if (j > 0 && (everyValid || mask.isValid(k - 1)))
        predictor = static_cast<Byte>(data[k - 1]);
      else if (i > 0 && (everyValid || mask.isValid(k - cols)))
        predictor = static_cast<Byte>(data[k - cols]);
      else
        predictor = prev;
      const Byte value = static_cast<Byte>(data[k]);
      // Differences wrap modulo 256. For signed data, 3 after a predictor of 5 gives -2, that is
      // 254, and flipping the top bit makes it 126. Small steps of either sign thus sit around
      // 128.
      Byte symbol = static_cast<Byte>(value - predictor);
      if constexpr (std::is_signed_v<T>)
        symbol ^= 0x80;
      visit(data[k], symbol);
      prev = value;
    }
  }
}

} // namespace

// Counts symbols with the same scan that encodeHuffman uses, so each symbol that will be written
// has a nonzero count. Wider element types are refused.
template <typename T> bool Lerc2::computeHuffmanHistogram(const T* data, std::vector<int32_t>& histogram) const {
  if (data == nullptr)
    return false;
  histogram.assign(256, 0);
  if constexpr (sizeof(T) == 1) {
    scanPredicted(data, mHeader.rows, mHeader.cols, allValid(), mBitMask, [&](T, Byte symbol) { ++histogram[symbol]; });
    return true;
  }
  return false;
}

// Writes one code per valid pixel, where first is the code's length in bits and second its bits. A
// symbol without a code fails the whole call, though the scan runs on to the end. The codes must
// therefore come from the same data and mask.
template <typename T> bool Lerc2::encodeHuffman(const T* data, Byte*& ptr, double& zMin, double& zMax) const {
  if (data == nullptr || ptr == nullptr)
    return false;
  if constexpr (sizeof(T) == 1) {
    T lo = std::numeric_limits<T>::max();
    T hi = std::numeric_limits<T>::lowest();
    MsbWordWriter writer(ptr);
    bool ok = true;
    scanPredicted(data, mHeader.rows, mHeader.cols, allValid(), mBitMask, [&](T value, Byte symbol) {
      lo = std::min(lo, value);
      hi = std::max(hi, value);
      const auto& code = mHuffmanCodes[symbol];
      if (code.first <= 0) {
        ok = false;
        return;
      }
      writer.put(code.second, code.first);
    });
    if (!ok)
      return false;
    writer.finish(true);
    zMin = lo;
    zMax = hi;
    return true;
  }
  return false;
}

// Writes one blob per band, back to back. The mask is set once and stored with the first band
// alone; later bands write length 0 and rely on a reader that keeps its mask between bands. On
// failure numBytesWritten stays 0, although the buffer may already hold some output.
template <typename T>
LercResult encodeBands(const T* data, int32_t cols, int32_t rows, int32_t bands, const BitMask* mask, double maxError,
                       Byte* buffer, size_t bufferSize, size_t& numBytesWritten) {
  numBytesWritten = 0;
  // Written as !(maxError >= 0) so that NaN is refused along with negative bounds.
  if (data == nullptr || buffer == nullptr || cols <= 0 || rows <= 0 || bands <= 0 || !(maxError >= 0) ||
      bufferSize == 0)
    return LercResult::InvalidArgument;
  if (mask != nullptr && (mask->getWidth() != cols || mask->getHeight() != rows))
    return LercResult::InvalidArgument;

  Lerc2 lerc2;
  if (mask != nullptr ? !lerc2.setMask(*mask) : !lerc2.setSize(cols, rows))
    return LercResult::Failure;
  const size_t numPixels = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  Byte* ptr = buffer;
  for (int32_t b = 0; b < bands; ++b) {
    const T* band = data + static_cast<size_t>(b) * numPixels;
    const uint32_t blobSize = lerc2.computeBlobSize(band, maxError, b == 0);
    if (blobSize == 0)
      return LercResult::Failure;
    // The write methods do no bounds checks of their own, so the planned size has to be compared
    // with the free space before the first byte goes out.
    if (static_cast<size_t>(ptr - buffer) + blobSize > bufferSize)
      return LercResult::BufferTooSmall;
    Byte* blobStart = ptr;
    if (!lerc2.writeHeader(ptr) || !lerc2.writeMask(ptr) || !lerc2.writeDataSection(band, ptr) ||
        !lerc2.finishBlob(blobStart, ptr))
      return LercResult::Failure;
  }
  numBytesWritten = static_cast<size_t>(ptr - buffer);
  return LercResult::Success;
}

// The template bodies are in this source file, so other files can link just against the element
// types instantiated here.
#define VRD_LERC2_INSTANTIATE_ENCODER(T)                                                                               \
  template uint32_t Lerc2::computeBlobSize<T>(const T*, double, bool);                                                 \
  template bool Lerc2::writeTiles<T>(const T*, Byte**, int64_t&, double&, double&);                                    \
  template bool Lerc2::writeDataSection<T>(const T*, Byte*&);                                                          \
  template LercResult encodeBands<T>(const T*, int32_t, int32_t, int32_t, const BitMask*, double, Byte*, size_t,       \
                                     size_t&);
VRD_LERC2_INSTANTIATE_ENCODER(int8_t)
VRD_LERC2_INSTANTIATE_ENCODER(uint8_t)
VRD_LERC2_INSTANTIATE_ENCODER(int16_t)
VRD_LERC2_INSTANTIATE_ENCODER(uint16_t)
VRD_LERC2_INSTANTIATE_ENCODER(int32_t)
VRD_LERC2_INSTANTIATE_ENCODER(uint32_t)
VRD_LERC2_INSTANTIATE_ENCODER(float)
VRD_LERC2_INSTANTIATE_ENCODER(double)
#undef VRD_LERC2_INSTANTIATE_ENCODER

} // namespace LercNS
