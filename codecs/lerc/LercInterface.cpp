//===- codecs/lerc/LercInterface.cpp - The LERC library's entry points ----===//
#include "codecs/lerc/LercInterface.h"

#include "codecs/lerc/CntZImage.h"
#include "codecs/lerc/Lerc1Summary.h"
#include "codecs/lerc/Lerc2.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace LercNS {

namespace {

// Checks plain arguments, then hands typed work to the LERC2 and band coders and turns a failed
// allocation into a result code. Sizing, encoding and decoding share one dispatcher from a
// run-time type code to a C++ element type, and convert between the caller's validity bytes and a
// bit mask. Describing takes another path: it tries a LERC2 header first and falls back to walking
// the blob as LERC1 bands. Nothing is kept between calls.
constexpr double kLerc1MaxErrorBound = 1e12;
constexpr int32_t kLerc1MaxSide = 20000;
constexpr double kLargestFloat = 3.4028234663852886e38;

/// What the describer reports.
struct LercBlobInfo {
  int32_t version = 0;
  int32_t numCols = 0;
  int32_t numRows = 0;
  int32_t numValidPixels = 0;
  int32_t numBands = 0;
  int32_t blobSize = 0;
  int32_t dataType = 0;
  double zMin = 0;
  double zMax = 0;
  double maxZError = 0;
};

// Calls f with a zero of the chosen element type. The value itself is unused: the generic lambdas
// below recover the type with decltype, so code 3 makes T uint16_t. Each branch is compiled, so f
// must accept all eight types and return LercResult for each.
template <typename F> LercResult withType(uint32_t dataType, F&& f) {
  switch (static_cast<Lerc2DataType>(dataType)) {
  case Lerc2DataType::Int8: return f(int8_t());
  case Lerc2DataType::UInt8: return f(uint8_t());
  case Lerc2DataType::Int16: return f(int16_t());
  case Lerc2DataType::UInt16: return f(uint16_t());
  case Lerc2DataType::Int32: return f(int32_t());
  case Lerc2DataType::UInt32: return f(uint32_t());
  case Lerc2DataType::Float32: return f(float());
  case Lerc2DataType::Float64: return f(double());
  default: return LercResult::InvalidArgument;
  }
}

// All bits set first, then the invalid pixels cleared: the padding bits stay
// set, as the blobs of the reference writer have them.
bool buildMask(const Byte* validBytes, int32_t numCols, int32_t numRows, BitMask& mask) {
  if (!mask.setSize(numCols, numRows))
    return false;
  mask.setAllValid();
  // Widened before multiplying: 50000 × 50000 is 2.5e9, which no int32_t holds.
  const int64_t numPixels = static_cast<int64_t>(numCols) * numRows;
  for (int64_t k = 0; k < numPixels; ++k)
    if (validBytes[k] == 0)
      mask.setInvalid(k);
  return true;
}

// Takes over when no LERC2 header is found. It relies on the caller having reset info: version
// stays 0, and numBands is counted up from 0 and steers the loop below.
LercResult describeLerc1(const Byte* blob, uint32_t blobSize, LercBlobInfo& info) {
  // The range starts inverted, minimum above maximum, so that it is neutral when the first band's
  // values are merged in.
  info.zMin = kLargestFloat;
  info.zMax = -kLargestFloat;
  if (blobSize < CntZImage::emptyBlobSize())
    return LercResult::Failure;
  CntZImage image;
  const Byte* ptr = blob;
  size_t remaining = blobSize;
  // The fixed fields copied below end at offset 26 + 8 = 34, so fewer than 34 consumed bytes
  // cannot hold them.
  if (!image.read(ptr, remaining, kLerc1MaxErrorBound, true) || blobSize - remaining < 34)
    return LercResult::Failure;
  int32_t rows = 0, cols = 0;
  // Copied with memcpy because the offsets 18, 22 and 26 are not aligned for these types. Rows
  // come before columns.
  std::memcpy(&rows, blob + 18, 4);
  std::memcpy(&cols, blob + 22, 4);
  std::memcpy(&info.maxZError, blob + 26, 8);
  if (rows > kLerc1MaxSide || cols > kLerc1MaxSide)
    return LercResult::Failure;
  info.numCols = cols;
  info.numRows = rows;
  info.dataType = static_cast<int32_t>(Lerc2DataType::Float32);

  // Counted without decoding into an image: the header's size is not bounded
  // by the blob's length.
  Lerc1Summary summary;
  // Back to the start of the blob: the first read served only the header fields, and the walk has
  // to count that band too.
  ptr = blob;
  remaining = blobSize;
  while (remaining >= CntZImage::emptyBlobSize()) {
    // A failed read is an error only for the first band. Later it just ends the walk, so two good
    // bands followed by foreign bytes are reported as numBands 2, with blobSize ending after the
    // second band.
    if (!summary.read(ptr, remaining, kLerc1MaxErrorBound, info.numBands > 0, info.zMin, info.zMax))
      return info.numBands == 0 ? LercResult::Failure : LercResult::Success;
    ++info.numBands;
    info.blobSize = static_cast<int32_t>(blobSize - remaining);
    info.numValidPixels = static_cast<int32_t>(summary.numValid());
  }
  return LercResult::Success;
}

LercResult readLercBlobInfo(const Byte* blob, uint32_t blobSize, LercBlobInfo& info) {
  info = LercBlobInfo();
  Lerc2Header header;
  // The length test must come first, as it keeps getHeaderInfo from being asked about a blob
  // shorter than the smallest header.
  if (blobSize < static_cast<uint32_t>(Lerc2::minHeaderSize()) || !Lerc2::getHeaderInfo(blob, blobSize, header))
    return describeLerc1(blob, blobSize, info);
  // A band shorter than its own header would stall or reverse the walk.
  if (header.blobSize < Lerc2::headerSize(header.version))
    return LercResult::Failure;
  info.version = header.version;
  info.numCols = header.cols;
  info.numRows = header.rows;
  info.numValidPixels = header.validPixelCount;
  info.blobSize = header.blobSize;
  info.dataType = header.dataType;
  info.zMin = header.minValue;
  info.zMax = header.maxValue;
  info.maxZError = header.maxError;
  info.numBands = 1;
  // The first band claims more bytes than were passed in. The fields filled so far go no further,
  // since getLercBlobInfo copies them out only on Success.
  if (blobSize < static_cast<uint32_t>(header.blobSize))
    return LercResult::BufferTooSmall;
  // The sum is formed in 64 bits because blobSize may lie near the int32_t limit. The comparison
  // is strict, so a tail of exactly minHeaderSize() bytes or fewer is not examined as a band.
  while (static_cast<int64_t>(info.blobSize) + Lerc2::minHeaderSize() < static_cast<int64_t>(blobSize)) {
    Lerc2Header band;
    if (!Lerc2::getHeaderInfo(blob + info.blobSize, blobSize - static_cast<uint32_t>(info.blobSize), band))
      break;
    // Bands of one blob must agree in size, valid count, type and error bound, as the result has
    // one field for each. Value ranges may differ and are merged below.
    if (band.cols != header.cols || band.rows != header.rows || band.validPixelCount != header.validPixelCount ||
        band.dataType != header.dataType || band.maxError != header.maxError ||
        band.blobSize < Lerc2::headerSize(band.version))
      return LercResult::Failure;
    // Checked against the real length before it is stored, so the next header is looked up inside
    // the buffer.
    const int64_t total = static_cast<int64_t>(info.blobSize) + band.blobSize;
    if (total > static_cast<int64_t>(blobSize))
      return LercResult::BufferTooSmall;
    info.blobSize = static_cast<int32_t>(total);
    ++info.numBands;
    info.zMin = std::min(info.zMin, band.minValue);
    info.zMax = std::max(info.zMax, band.maxValue);
  }
  return LercResult::Success;
}

} // namespace

LercResult computeLercBlobSize(const void* data, uint32_t dataType, int32_t numCols, int32_t numRows, int32_t numBands,
                               const Byte* validBytes, double maxZError, uint32_t* numBytes) {
  // Written as !(maxZError >= 0) so that NaN is refused too; maxZError < 0 would let it through.
  if (data == nullptr || dataType > 7 || numCols <= 0 || numRows <= 0 || numBands <= 0 || !(maxZError >= 0) ||
      numBytes == nullptr)
    return LercResult::InvalidArgument;
  try {
    BitMask mask;
    if (validBytes != nullptr && !buildMask(validBytes, numCols, numRows, mask))
      return LercResult::Failure;
    // numBytes is updated after each band, so after a failure it holds the sum of the bands
    // finished before it, not a usable size.
    return withType(dataType, [&](auto zero) {
      using T = decltype(zero);
      *numBytes = 0;
      Lerc2 lerc2;
      if (validBytes != nullptr ? !lerc2.setMask(mask) : !lerc2.setSize(numCols, numRows))
        return LercResult::Failure;
      const T* values = static_cast<const T*>(data);
      const size_t numPixels = static_cast<size_t>(numCols) * static_cast<size_t>(numRows);
      uint64_t total = 0;
      for (int32_t b = 0; b < numBands; ++b) {
        // Bands lie one after another: with 4 × 3 pixels, band 2 starts at element 24. Only the
        // first call passes true as the last argument.
        const uint32_t size = lerc2.computeBlobSize(values + static_cast<size_t>(b) * numPixels, maxZError, b == 0);
        total += size;
        // A size of 0 is how a band reports failure. The 64-bit total lets a sum beyond uint32_t
        // be noticed instead of wrapping.
        if (size == 0 || total > std::numeric_limits<uint32_t>::max())
          return LercResult::Failure;
        *numBytes = static_cast<uint32_t>(total);
      }
      return LercResult::Success;
    });
  } catch (const std::bad_alloc&) {
    return LercResult::Failure;
  }
}

LercResult encodeLercBlob(const void* data, uint32_t dataType, int32_t numCols, int32_t numRows, int32_t numBands,
                          const Byte* validBytes, double maxZError, Byte* outBuffer, uint32_t outBufferSize,
                          uint32_t* numBytesWritten) {
  if (data == nullptr || dataType > 7 || numCols <= 0 || numRows <= 0 || numBands <= 0 || !(maxZError >= 0) ||
      outBuffer == nullptr || outBufferSize == 0 || numBytesWritten == nullptr)
    return LercResult::InvalidArgument;
  try {
    BitMask mask;
    if (validBytes != nullptr && !buildMask(validBytes, numCols, numRows, mask))
      return LercResult::Failure;
    return withType(dataType, [&](auto zero) {
      using T = decltype(zero);
      // Starts at 0 and is handed to the caller whatever the result, so numBytesWritten is also
      // set when encodeBands fails.
      size_t written = 0;
      const LercResult result =
          encodeBands(static_cast<const T*>(data), numCols, numRows, numBands, validBytes != nullptr ? &mask : nullptr,
                      maxZError, outBuffer, outBufferSize, written);
      *numBytesWritten = static_cast<uint32_t>(written);
      return result;
    });
  } catch (const std::bad_alloc&) {
    return LercResult::Failure;
  }
}

LercResult decodeLercBlob(const Byte* blob, uint32_t blobSize, Byte* validBytes, int32_t numCols, int32_t numRows,
                          int32_t numBands, uint32_t dataType, void* data) {
  if (blob == nullptr || blobSize == 0 || data == nullptr || dataType > 7 || numCols <= 0 || numRows <= 0 ||
      numBands <= 0)
    return LercResult::InvalidArgument;
  try {
    BitMask mask;
    if (validBytes != nullptr) {
      if (!mask.setSize(numCols, numRows))
        return LercResult::Failure;
      // Starting from all invalid means a pixel whose bit is not set during decoding is returned
      // as 0.
      mask.setAllInvalid();
    }
    const LercResult result = withType(dataType, [&](auto zero) {
      using T = decltype(zero);
      return decodeBands(static_cast<T*>(data), blob, blobSize, numCols, numRows, numBands,
                         validBytes != nullptr ? &mask : nullptr);
    });
    // The caller's bytes are touched only after the whole decode succeeded. They come back as
    // exactly 0 or 1, whatever non-zero value was used for encoding.
    if (result == LercResult::Success && validBytes != nullptr) {
      const int64_t numPixels = static_cast<int64_t>(numCols) * numRows;
      for (int64_t k = 0; k < numPixels; ++k)
        validBytes[k] = mask.isValid(k) ? 1 : 0;
    }
    return result;
  } catch (const std::bad_alloc&) {
    return LercResult::Failure;
  }
}

LercResult getLercBlobInfo(const Byte* blob, uint32_t blobSize, uint32_t* infoArray, double* dataRangeArray,
                           int32_t infoArraySize, int32_t dataRangeArraySize) {
  // One array and one positive size are enough to get past this test. Each array is matched with
  // its own size further down, and an array whose size is 0 is skipped.
  if (blob == nullptr || blobSize == 0 || (infoArray == nullptr && dataRangeArray == nullptr) ||
      (infoArraySize <= 0 && dataRangeArraySize <= 0))
    return LercResult::InvalidArgument;
  LercBlobInfo info;
  LercResult result;
  try {
    result = readLercBlobInfo(blob, blobSize, info);
  } catch (const std::bad_alloc&) {
    return LercResult::Failure;
  }
  if (result != LercResult::Success)
    return result;
  if (infoArray != nullptr && infoArraySize > 0) {
    // Callers address these values by position, so the order must not change. A size of 3 yields
    // version, type and columns; a size of 10 leaves the last three elements untouched.
    const uint32_t values[7] = {static_cast<uint32_t>(info.version),  static_cast<uint32_t>(info.dataType),
                                static_cast<uint32_t>(info.numCols),  static_cast<uint32_t>(info.numRows),
                                static_cast<uint32_t>(info.numBands), static_cast<uint32_t>(info.numValidPixels),
                                static_cast<uint32_t>(info.blobSize)};
    std::copy(values, values + std::min(infoArraySize, 7), infoArray);
  }
  if (dataRangeArray != nullptr && dataRangeArraySize > 0) {
    // Same rule as above: the positions are fixed, and a size of 2 yields the value range without
    // the error bound.
    const double ranges[3] = {info.zMin, info.zMax, info.maxZError};
    std::copy(ranges, ranges + std::min(dataRangeArraySize, 3), dataRangeArray);
  }
  return LercResult::Success;
}

} // namespace LercNS
