//===- codecs/lerc/Lerc2Decoder.cpp - Reading LERC2 blobs -----------------===//
#include "codecs/lerc/Lerc2.h"

#include "codecs/lerc/CntZImage.h"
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
constexpr int32_t kMaxReadVersion = 3;
// The key takes 6 bytes, the version 4 and the checksum 4, so coverage begins at byte 14, right
// after the checksum field itself.
constexpr int kChecksumStart = 14;
constexpr double kLerc1MaxErrorBound = 1e12;

// A double from the blob as a T; values outside T (and NaN for integers) have
// no T and refuse the band.
template <typename T> bool toElement(double v, T& out) {
  if constexpr (std::is_integral_v<T>) {
    // The fraction is cut before the range test, so 255.9 fits a uint8_t as 255 while 256 is
    // refused. The test is a negated conjunction because NaN fails both comparisons and must be
    // refused too; casting an out-of-range double to an integer is undefined behaviour.
    const double t = std::trunc(v);
    if (!(t >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
          t <= static_cast<double>(std::numeric_limits<T>::max())))
      return false;
    out = static_cast<T>(t);
  } else if constexpr (std::is_same_v<T, float>) {
    if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
      return false;
    out = static_cast<float>(v);
  } else {
    out = v;
  }
  return true;
}

} // namespace

// Works on a copy of the cursor and moves ptr and nBytesRemaining just before returning true, so
// after a failure the caller can try another format at the same place. The header may be partly
// filled by then. Checks on sizes and counts are left to decode.
bool Lerc2::readHeader(const Byte*& ptr, size_t& nBytesRemaining, Lerc2Header& header) {
  if (ptr == nullptr)
    return false;
  header = Lerc2Header();
  header.version = 0;
  header.blockSize = 0;
  if (nBytesRemaining < static_cast<size_t>(minHeaderSize()) || std::memcmp(ptr, kLerc2Key, kKeyLength) != 0)
    return false;
  const Byte* p = ptr + kKeyLength;
  size_t left = nBytesRemaining - kKeyLength;
  readValue(p, left, header.version);
  if (header.version > kMaxReadVersion)
    return false;
  if (header.version >= 3 && !readValue(p, left, header.checksum))
    return false;
  int32_t fields[6];
  for (int32_t& f : fields)
    if (!readValue(p, left, f))
      return false;
  header.rows = fields[0];
  header.cols = fields[1];
  header.validPixelCount = fields[2];
  header.blockSize = fields[3];
  header.blobSize = fields[4];
  header.dataType = fields[5];
  if (!readValue(p, left, header.maxError) || !readValue(p, left, header.minValue) ||
      !readValue(p, left, header.maxValue))
    return false;
  ptr = p;
  nBytesRemaining = left;
  return true;
}

bool Lerc2::getHeaderInfo(const Byte* blob, size_t blobLength, Lerc2Header& header) {
  return blob != nullptr && readHeader(blob, blobLength, header);
}

// Reads a 4-byte stream length and leaves mBitMask holding the band's mask. Valid counts of 0 or
// rows * cols need no stream, and a nonzero length is refused for them. For a partial mask, length
// 0 keeps the bits left by an earlier band, which is why decodeBands uses one Lerc2 object for all
// bands.
bool Lerc2::readMask(const Byte*& ptr, size_t& nBytesRemaining) {
  int32_t numBytes = 0;
  if (ptr == nullptr || !readValue(ptr, nBytesRemaining, numBytes))
    return false;
  const int64_t numPixels = static_cast<int64_t>(mHeader.rows) * mHeader.cols;
  const bool trivial = mHeader.validPixelCount == 0 || mHeader.validPixelCount == numPixels;
  if (trivial && numBytes != 0)
    return false;
  if (!mBitMask.setSize(mHeader.cols, mHeader.rows))
    return false;
  if (mHeader.validPixelCount == 0) {
    mBitMask.setAllInvalid();
  } else if (mHeader.validPixelCount == numPixels) {
    mBitMask.setAllValid();
  } else if (numBytes > 0) {
    if (static_cast<size_t>(numBytes) > nBytesRemaining ||
        !RLE().decompress(ptr, static_cast<size_t>(numBytes), mBitMask.bits(), mBitMask.numBytes()))
      return false;
    ptr += numBytes;
    nBytesRemaining -= static_cast<size_t>(numBytes);
  } else if (!mHaveMask) {
    return false; // a partial mask with nothing earlier to reuse
  }
  mHaveMask = true;
  return true;
}

// Decodes one blob: header, checksum, mask, then data. mHeader is set after the checks pass,
// because readMask, readTiles and readTile take their sizes and error bound from it. On failure
// ptr may already stand past the header and values may be partly written. maskBits, if given,
// needs room for the mask's numBytes().
template <typename T> bool Lerc2::decode(const Byte*& ptr, size_t& nBytesRemaining, T* values, Byte* maskBits) {
  if (values == nullptr || ptr == nullptr)
    return false;
  const Byte* start = ptr;
  const size_t startRemaining = nBytesRemaining;
  Lerc2Header header;
  if (!readHeader(ptr, nBytesRemaining, header))
    return false;
  const int64_t numPixels = static_cast<int64_t>(header.rows) * header.cols;
  // The blob size bounds every read of the band, and the checksum covers it.
  if (header.blobSize < headerSize(header.version) || static_cast<size_t>(header.blobSize) > startRemaining ||
      header.blockSize < 1 || header.rows < 1 || header.cols < 1 || header.validPixelCount < 0 ||
      header.validPixelCount > numPixels)
    return false;
  if (header.version >= 3 &&
      computeChecksum(start + kChecksumStart, static_cast<size_t>(header.blobSize) - kChecksumStart) != header.checksum)
    return false;
  mHeader = header;
  // The budget comes from blobSize and not from the caller's remaining bytes, so a damaged band
  // cannot read on into the blob that follows it.
  size_t left = static_cast<size_t>(header.blobSize) - static_cast<size_t>(headerSize(header.version));
  const Byte* p = ptr;
  if (!readMask(p, left))
    return false;
  if (maskBits != nullptr)
    std::memcpy(maskBits, mBitMask.bits(), mBitMask.numBytes());
  // Invalid pixels read 0; when every pixel is valid, every path below
  // writes every value.
  if (header.validPixelCount != numPixels)
    std::fill(values, values + numPixels, T(0));

  bool ok = true;
  if (header.validPixelCount == 0) {
    ok = true;
  } else if (header.minValue == header.maxValue) {
    T v;
    ok = toElement(header.minValue, v);
    if (ok)
      for (int64_t k = 0; k < numPixels; ++k)
        if (isValid(k))
          values[k] = v;
  } else {
    // One byte picks the layout: nonzero means the valid pixels follow uncompressed in row order,
    // 0 means tiles or Huffman codes.
    Byte rawFlag = 0;
    ok = readValue(p, left, rawFlag);
    if (ok && rawFlag != 0) {
      for (int64_t k = 0; ok && k < numPixels; ++k)
        if (isValid(k))
          ok = readValue(p, left, values[k]);
    } else if (ok) {
      ok = readTiles(p, left, values);
    }
  }
  if (!ok)
    return false;
  nBytesRemaining = startRemaining - static_cast<size_t>(p - start);
  ptr = p;
  return true;
}

// For 8-bit types at an error bound of 0.5, version 2 and up put one more flag byte before the
// data. Flag 1 hands the whole band to decodeHuffman; otherwise tiles follow, row by row.
template <typename T> bool Lerc2::readTiles(const Byte*& ptr, size_t& nBytesRemaining, T* values) {
  if (values == nullptr || ptr == nullptr)
    return false;
  if (mHeader.version >= 2 && mHeader.dataType <= static_cast<int32_t>(Lerc2DataType::UInt8) && mHeader.dataType >= 0 &&
      mHeader.maxError == 0.5) {
    Byte flag = 0;
    if (!readValue(ptr, nBytesRemaining, flag))
      return false;
    if (flag == 1) {
      HuffmanCodec codec;
      if (!codec.readCodeTable(ptr, nBytesRemaining, mHeader.version))
        return false;
      mHuffmanCodes = codec.getCodes();
      return decodeHuffman(ptr, nBytesRemaining, values);
    }
  }
  const int rows = mHeader.rows, cols = mHeader.cols, blockSize = mHeader.blockSize;
  // blockSize comes from the blob and may be close to the int maximum, so the step is clipped to
  // what is left to avoid overflow. With 20 rows and blockSize 8, the tiles cover rows 0-7, 8-15
  // and 16-19.
  for (int i0 = 0; i0 < rows; i0 += std::min(blockSize, rows - i0)) {
    const int i1 = i0 + std::min(blockSize, rows - i0);
    for (int j0 = 0; j0 < cols; j0 += std::min(blockSize, cols - j0))
      if (!readTile(ptr, nBytesRemaining, values, i0, i1, j0, j0 + std::min(blockSize, cols - j0)))
        return false;
  }
  return true;
}

// The head byte holds the mode in bits 0-1, a column check in bits 2-5 and the offset type code in
// bits 6-7. For j0 = 24, mode 1 and code 2 it is 1 + (3 << 2) + (2 << 6) = 141. The column check
// repeats every 128 columns and catches a reader that has lost its place in the stream.
template <typename T>
bool Lerc2::readTile(const Byte*& ptr, size_t& nBytesRemaining, T* values, int i0, int i1, int j0, int j1) {
  Byte head = 0;
  if (!readValue(ptr, nBytesRemaining, head) || ((head >> 2) & 15) != ((j0 / 8) & 15))
    return false;
  const int mode = head & 3;
  bool ok = true;
  if (mode == 2) {
    forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) { values[k] = 0; });
    return true;
  }
  if (mode == 0) {
    // The loop is not stopped by a failed read; ok turns the remaining calls into no-ops instead.
    forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) { ok = ok && readValue(ptr, nBytesRemaining, values[k]); });
    return ok;
  }
  double offset = 0;
  if (!readOffsetValue(ptr, nBytesRemaining, offsetDataType(head >> 6), offset))
    return false;
  if (mode == 3) {
    T v;
    if (!toElement(offset, v))
      return false;
    forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) { values[k] = v; });
    return true;
  }
  const size_t tilePixels = static_cast<size_t>(i1 - i0) * static_cast<size_t>(j1 - j0);
  if (!mBitStuffer.decode(ptr, nBytesRemaining, mQuantized, tilePixels, mHeader.version))
    return false;
  // Entry n stands for offset + n * step. Rounding can overshoot the band's maximum, hence the
  // clamp: with offset 0, maxError 2 and maximum 10, the value 10 is stored as 3 and would come
  // back as 12.
  const double step = 2 * mHeader.maxError;
  const double maxValue = mHeader.maxValue;
  auto valueOf = [&](uint32_t entry, T& out) { return toElement(std::min(offset + entry * step, maxValue), out); };
  size_t e = 0;
  // A count equal to the tile's area fills each position in row order without looking at the mask.
  // A different count must match the number of valid pixels, which then take the entries in scan
  // order.
  if (mQuantized.size() == tilePixels) {
    for (int i = i0; ok && i < i1; ++i)
      for (int j = j0; ok && j < j1; ++j)
        ok = valueOf(mQuantized[e++], values[static_cast<int64_t>(i) * mHeader.cols + j]);
    return ok;
  }
  size_t numValid = 0;
  forEachValidInTile(i0, i1, j0, j1, [&](int64_t) { ++numValid; });
  if (mQuantized.size() != numValid)
    return false;
  forEachValidInTile(i0, i1, j0, j1, [&](int64_t k) { ok = ok && valueOf(mQuantized[e++], values[k]); });
  return ok;
}

// Turns the two-bit code of a head byte into the type the offset is stored in; offsetTypeCode in
// the encoder must keep the same mapping. For Float64, codes 1, 2 and 3 give types 6, 4 and 2:
// Float32, Int32 and Int16.
int Lerc2::offsetDataType(int t) const {
  const int dt = mHeader.dataType;
  switch (static_cast<Lerc2DataType>(dt)) {
  case Lerc2DataType::Int16:
  case Lerc2DataType::Int32: return dt - t;
  case Lerc2DataType::UInt16:
  case Lerc2DataType::UInt32: return dt - 2 * t;
  case Lerc2DataType::Float32: return t == 0 ? dt : (t == 1 ? 2 : 1);
  case Lerc2DataType::Float64: return t == 0 ? dt : 7 - 2 * t + 1;
  default: return dt;
  }
}

// Reads the offset in its stored width and widens it to double, which holds these types exactly. A
// type number not listed in the switch consumes nothing and gives 0.
bool Lerc2::readOffsetValue(const Byte*& ptr, size_t& nBytesRemaining, int type, double& value) {
  auto read = [&](auto zero) {
    decltype(zero) v;
    if (!readValue(ptr, nBytesRemaining, v))
      return false;
    value = static_cast<double>(v);
    return true;
  };
  switch (static_cast<Lerc2DataType>(type)) {
  case Lerc2DataType::Int8: return read(int8_t());
  case Lerc2DataType::UInt8: return read(uint8_t());
  case Lerc2DataType::Int16: return read(int16_t());
  case Lerc2DataType::UInt16: return read(uint16_t());
  case Lerc2DataType::Int32: return read(int32_t());
  case Lerc2DataType::UInt32: return read(uint32_t());
  case Lerc2DataType::Float32: return read(float());
  case Lerc2DataType::Float64: return read(double());
  default: value = 0; return true;
  }
}

// Undoes encodeHuffman: each symbol is a difference modulo 256 from a predicted byte. The codec is
// rebuilt from mHuffmanCodes, so readTiles must have stored the code table first.
template <typename T> bool Lerc2::decodeHuffman(const Byte*& ptr, size_t& nBytesRemaining, T* values) {
  HuffmanCodec codec;
  int lookupBits = 0;
  if (values == nullptr || ptr == nullptr || !codec.setCodes(mHuffmanCodes) || !codec.buildDecoder(lookupBits))
    return false;
  const int rows = mHeader.rows, cols = mHeader.cols;
  const int64_t numPixels = static_cast<int64_t>(rows) * cols;
  // Predictors are 8-bit values; decode into bytes, then widen.
  std::vector<Byte> scratch;
  Byte* bytes;
  if constexpr (sizeof(T) == 1 && std::is_integral_v<T>) {
    bytes = reinterpret_cast<Byte*>(values);
  } else {
    scratch.assign(static_cast<size_t>(numPixels), 0);
    bytes = scratch.data();
  }
  const bool everyValid = allValid();
  const bool signedType = mHeader.dataType == static_cast<int32_t>(Lerc2DataType::Int8);
  const size_t numWords = nBytesRemaining / 4;
  size_t word = 0;
  int bitPos = 0;
  auto next = [&](int& symbol) {
    // decodeOneInside is used while another whole word follows the current one; decodeOne handles
    // the end. The range test keeps the later casts to Byte lossless.
    return (word + 1 < numWords ? codec.decodeOneInside(ptr, numWords, word, bitPos, symbol)
                                : codec.decodeOne(ptr, numWords, word, bitPos, symbol)) &&
           symbol >= 0 && symbol <= 255;
  };
  if (everyValid) {
    // Each row starts from the pixel above it (the first row from 0) and
    // continues from its left neighbour.
    for (int i = 0; i < rows; ++i) {
      Byte* row = bytes + static_cast<int64_t>(i) * cols;
      Byte acc = i > 0 ? row[-cols] : 0;
      for (int j = 0; j < cols; ++j) {
        int symbol = 0;
        if (!next(symbol))
          return false;
        // Signed data has its symbols offset by 128, and flipping the top bit takes that off
        // again. Symbol 126 becomes 254, which added to 5 wraps to 3, a step of -2.
        acc = static_cast<Byte>(acc + (signedType ? symbol ^ 0x80 : symbol));
        row[j] = acc;
      }
    }
  } else {
    Byte prev = 0;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const int64_t k = static_cast<int64_t>(i) * cols + j;
        if (!mBitMask.isValid(k))
          continue;
        int symbol = 0;
        if (!next(symbol))
          return false;
        // This choice must mirror scanPredicted exactly, including prev, the last valid value in
        // scan order, which starts at 0. One wrong predictor would corrupt the later pixels that
        // build on it.
        Byte predictor;
        if (j > 0 && mBitMask.isValid(k - 1))
          predictor = bytes[k - 1];
        else if (i > 0 && mBitMask.isValid(k - cols))
          predictor = bytes[k - cols];
        else
          predictor = prev;
        const Byte delta = signedType ? static_cast<Byte>(symbol ^ 0x80) : static_cast<Byte>(symbol);
        prev = bytes[k] = static_cast<Byte>(predictor + delta);
      }
  }
  // Rounds a partly used word up and then adds one more word that also belongs to the stream.
  // Stopping at word 2 with bitPos 5 gives (2 + 1 + 1) * 4 = 16 bytes.
  const size_t used = (word + (bitPos > 0 ? 1 : 0) + 1) * 4;
  if (used > nBytesRemaining)
    return false;
  ptr += used;
  nBytesRemaining -= used;
  if constexpr (!(sizeof(T) == 1 && std::is_integral_v<T>)) {
    // Skipping invalid pixels keeps the 0 that decode put there. Signed bytes pass through int8_t
    // first, so 0xFE widens to -2 and not 254.
    for (int64_t k = 0; k < numPixels; ++k)
      if (everyValid || mBitMask.isValid(k))
        values[k] = signedType ? static_cast<T>(static_cast<int8_t>(bytes[k])) : static_cast<T>(bytes[k]);
  }
  return true;
}

// Decodes the bands one after another from a single cursor into consecutive planes of values. Each
// band is tried as LERC2 first and otherwise read as a CntZImage blob. Bands decoded before a
// failure stay in values.
template <typename T>
LercResult decodeBands(T* values, const Byte* blob, size_t blobLength, int32_t cols, int32_t rows, int32_t bands,
                       BitMask* mask) {
  if (values == nullptr || blob == nullptr || cols <= 0 || rows <= 0 || bands <= 0 || blobLength == 0)
    return LercResult::InvalidArgument;
  if (mask != nullptr && (mask->getWidth() != cols || mask->getHeight() != rows))
    return LercResult::InvalidArgument;
  Lerc2 lerc2;
  CntZImage lerc1;
  const size_t numPixels = static_cast<size_t>(cols) * static_cast<size_t>(rows);
  const Byte* pos = blob;
  size_t remaining = blobLength;
  for (int32_t b = 0; b < bands; ++b) {
    T* band = values + static_cast<size_t>(b) * numPixels;
    Lerc2Header header;
    if (remaining >= static_cast<size_t>(Lerc2::minHeaderSize()) && Lerc2::getHeaderInfo(pos, remaining, header)) {
      if (header.cols != cols || header.rows != rows)
        return LercResult::Failure;
      // decode would refuse this too, but as Failure; testing here reports a truncated blob as
      // BufferTooSmall.
      if (header.blobSize > 0 && static_cast<size_t>(header.blobSize) > remaining)
        return LercResult::BufferTooSmall;
      if (!lerc2.decode(pos, remaining, band, b == 0 && mask != nullptr ? mask->bits() : nullptr))
        return LercResult::Failure;
      continue;
    }
    if (remaining < CntZImage::emptyBlobSize())
      return LercResult::BufferTooSmall;
    // The size is checked before the image is allocated.
    const Byte* peek = pos;
    size_t peekRemaining = remaining;
    if (!lerc1.read(peek, peekRemaining, kLerc1MaxErrorBound, true))
      return LercResult::Failure;
    int32_t height = 0, width = 0;
    std::memcpy(&height, pos + 18, 4);
    std::memcpy(&width, pos + 22, 4);
    if (width != cols || height != rows)
      return LercResult::Failure;
    if (!lerc1.read(pos, remaining, kLerc1MaxErrorBound, false, b > 0) || lerc1.getWidth() != cols ||
        lerc1.getHeight() != rows)
      return LercResult::Failure;
    if (mask != nullptr)
      mask->setAllValid();
    for (size_t k = 0; k < numPixels; ++k) {
      const CntZ& p = lerc1.at(static_cast<int64_t>(k));
      // A pixel whose cnt is 0 or less leaves band[k] as the caller had it and shows up in the
      // mask alone.
      if (p.cnt > 0) {
        // Integer types round to nearest first, because toElement would cut 6.9999 down to 6. Ties
        // go up: 2.5 gives 3 and -2.5 gives -2.
        const double v = std::is_integral_v<T> ? std::floor(static_cast<double>(p.z) + 0.5) : p.z;
        if (!toElement(v, band[k]))
          return LercResult::Failure;
      } else if (mask != nullptr) {
        mask->setInvalid(static_cast<int64_t>(k));
      }
    }
  }
  return LercResult::Success;
}

#define VRD_LERC2_INSTANTIATE_DECODER(T)                                                                               \
  template bool Lerc2::decode<T>(const Byte*&, size_t&, T*, Byte*);                                                    \
  template LercResult decodeBands<T>(T*, const Byte*, size_t, int32_t, int32_t, int32_t, BitMask*);
VRD_LERC2_INSTANTIATE_DECODER(int8_t)
VRD_LERC2_INSTANTIATE_DECODER(uint8_t)
VRD_LERC2_INSTANTIATE_DECODER(int16_t)
VRD_LERC2_INSTANTIATE_DECODER(uint16_t)
VRD_LERC2_INSTANTIATE_DECODER(int32_t)
VRD_LERC2_INSTANTIATE_DECODER(uint32_t)
VRD_LERC2_INSTANTIATE_DECODER(float)
VRD_LERC2_INSTANTIATE_DECODER(double)
#undef VRD_LERC2_INSTANTIATE_DECODER

} // namespace LercNS
