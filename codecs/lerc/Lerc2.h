//===- codecs/lerc/Lerc2.h - LERC2 blobs: header, mask, tiles -------------===//
#ifndef VRD_CODECS_LERC_LERC2_H
#define VRD_CODECS_LERC_LERC2_H

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/BitStuffer2.h"
#include "codecs/lerc/HuffmanCodec.h"
#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace LercNS {

/// The header fields of one LERC2 band.
struct Lerc2Header {
  int32_t version = 3;
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t validPixelCount = 0;
  int32_t blockSize = 8;
  int32_t blobSize = 0;
  uint32_t checksum = 0;
  int32_t dataType = 0;
  double minValue = 0;
  double maxValue = 0;
  double maxError = 0;
};

/// Element type code of \p T; Undefined for types LERC2 does not store.
template <typename T> constexpr Lerc2DataType lerc2DataTypeOf() {
  if constexpr (std::is_same_v<T, int8_t>)
    return Lerc2DataType::Int8;
  else if constexpr (std::is_same_v<T, uint8_t>)
    return Lerc2DataType::UInt8;
  else if constexpr (std::is_same_v<T, int16_t>)
    return Lerc2DataType::Int16;
  else if constexpr (std::is_same_v<T, uint16_t>)
    return Lerc2DataType::UInt16;
  else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
    return std::is_signed_v<T> ? Lerc2DataType::Int32 : Lerc2DataType::UInt32;
  else if constexpr (std::is_same_v<T, float>)
    return Lerc2DataType::Float32;
  else if constexpr (std::is_same_v<T, double>)
    return Lerc2DataType::Float64;
  else
    return Lerc2DataType::Undefined;
}

/// Encodes grids of one element type as LERC2 (version 3) blobs, one blob per
/// band, all bands sharing one validity mask. One object serves one call:
/// give it the mask once, then per band computeBlobSize and the writes (the
/// writing pass repeats the size computation's decisions).
class Lerc2 {
public:
  Lerc2() = default;
  Lerc2(const Lerc2&) = delete;
  Lerc2& operator=(const Lerc2&) = delete;
  virtual ~Lerc2();

  static constexpr int headerSizeToWrite() { return 62; }
  static constexpr int minHeaderSize() { return 58; }

  /// Copies \p mask; the grid takes its size. False when the copy fails.
  bool setMask(const BitMask& mask);
  /// Sizes the grid; with \p maskBits copies ⌈cols × rows / 8⌉ mask bytes,
  /// without them every pixel is valid.
  bool setSize(int32_t cols, int32_t rows, const Byte* maskBits = nullptr);

  /// Chooses block size, tile forms, Huffman coding or raw storage for one
  /// band and answers its blob length; 0 on failure: no values, an element
  /// type LERC2 does not store, a valid non-finite value, or a blob longer
  /// than 2^31 - 1 bytes. \p encodeMask is true for the first band only.
  template <typename T> uint32_t computeBlobSize(const T* data, double maxError, bool encodeMask);

  bool writeHeader(Byte*& ptr) const;
  bool writeMask(Byte*& ptr) const;
  /// The tile (or Huffman) section; counts only when \p ppByte is null.
  template <typename T> bool writeTiles(const T* data, Byte** ppByte, int64_t& numBytes, double& zMin, double& zMax);
  /// The data section of the band computeBlobSize described (nothing for an
  /// empty or constant band).
  template <typename T> bool writeDataSection(const T* data, Byte*& ptr);
  /// Checks the blob length and patches in the checksum.
  bool finishBlob(Byte* start, const Byte* end) const;

  /// Fletcher-32 as LERC2 version 3 stores it.
  static uint32_t computeChecksum(const Byte* bytes, size_t length);

  /// Reads the header at \p blob (\p blobLength bytes) without a cursor;
  /// false unless it has the LERC2 key and a version up to 3.
  static bool getHeaderInfo(const Byte* blob, size_t blobLength, Lerc2Header& header);
  /// Reads a header (58 or 62 bytes) and moves past it.
  static bool readHeader(const Byte*& ptr, size_t& nBytesRemaining, Lerc2Header& header);
  /// Length of the header of \p version.
  static constexpr int headerSize(int32_t version) { return version >= 3 ? 62 : 58; }
  /// Reads the mask section of the band whose header was read last; a band
  /// with a mask count of 0 reuses the previous band's mask.
  bool readMask(const Byte*& ptr, size_t& nBytesRemaining);
  /// Decodes one band into \p values (cols × rows elements); with
  /// \p maskBits the band's mask bytes are copied out. False for a blob that
  /// is malformed, fails its checksum or holds values outside T. The cursor
  /// ends after the bytes the band used.
  template <typename T> bool decode(const Byte*& ptr, size_t& nBytesRemaining, T* values, Byte* maskBits);

  const Lerc2Header& header() const { return mHeader; }
  const BitMask& mask() const { return mBitMask; }
  bool rawValues() const { return mWriteRawValues; }
  const HuffmanCodec::CodeTable& huffmanCodes() const { return mHuffmanCodes; }

private:
  struct TileStats {
    double min = 0;
    double max = 0;
    int32_t numValid = 0;
    bool tryLut = false;
  };

  bool allValid() const { return mHeader.validPixelCount == static_cast<int64_t>(mHeader.rows) * mHeader.cols; }
  bool isValid(int64_t k) const { return allValid() || mBitMask.isValid(k); }
  /// Calls \p visit(k) for every valid pixel k of the tile, in pixel order.
  template <typename Visit> void forEachValidInTile(int i0, int i1, int j0, int j1, Visit&& visit) const {
    const bool everyValid = allValid();
    for (int i = i0; i < i1; ++i) {
      const int64_t rowStart = static_cast<int64_t>(i) * mHeader.cols;
      for (int j = j0; j < j1; ++j)
        if (everyValid || mBitMask.isValid(rowStart + j))
          visit(rowStart + j);
    }
  }
  template <typename T> bool computeTileStats(const T* data, int i0, int i1, int j0, int j1, TileStats& stats) const;
  template <typename T> bool quantizeTile(const T* data, int i0, int i1, int j0, int j1, double min, int32_t numValid);
  void sortQuantized();
  template <typename T> int offsetTypeCode(double value, int& reducedType) const;
  static bool writeOffsetValue(Byte*& ptr, double value, int reducedType);
  template <typename T> bool computeHuffmanHistogram(const T* data, std::vector<int32_t>& histogram) const;
  template <typename T> bool encodeHuffman(const T* data, Byte*& ptr, double& zMin, double& zMax) const;

  template <typename T> bool readTiles(const Byte*& ptr, size_t& nBytesRemaining, T* values);
  template <typename T>
  bool readTile(const Byte*& ptr, size_t& nBytesRemaining, T* values, int i0, int i1, int j0, int j1);
  template <typename T> bool decodeHuffman(const Byte*& ptr, size_t& nBytesRemaining, T* values);
  int offsetDataType(int t) const;
  static bool readOffsetValue(const Byte*& ptr, size_t& nBytesRemaining, int type, double& value);

  int32_t mMicroBlockSize = 8;
  bool mHaveMask = false;
  int32_t mMaxValToQuantize = 0;
  BitMask mBitMask;
  Lerc2Header mHeader;
  BitStuffer2 mBitStuffer;
  bool mEncodeMask = true;
  bool mWriteRawValues = false;
  HuffmanCodec::CodeTable mHuffmanCodes;
  std::vector<uint32_t> mQuantized;
  std::vector<std::pair<uint32_t, uint32_t>> mSortedQuantized;
};

/// Encodes \p bands grids of \p cols × \p rows values (band b starts at
/// element b × cols × rows) with one optional \p mask (null: all valid) and
/// \p maxError into \p buffer. InvalidArgument for missing pointers, sizes
/// not positive, a negative or NaN maxError, an empty buffer or a mask of
/// another size; BufferTooSmall when a band does not fit (nothing of that
/// band is written); Failure otherwise. \p numBytesWritten is the total.
template <typename T>
LercResult encodeBands(const T* data, int32_t cols, int32_t rows, int32_t bands, const BitMask* mask, double maxError,
                       Byte* buffer, size_t bufferSize, size_t& numBytesWritten);

/// Decodes \p bands bands of \p cols × \p rows from \p blob into \p values
/// (band b at element b × cols × rows); bands without a LERC2 header are read
/// as LERC1. With \p mask, the validity of band 0 (LERC2) or of the LERC1
/// counts is returned there. InvalidArgument for missing pointers, sizes not
/// positive, an empty blob or a mask of another size; BufferTooSmall when a
/// band reaches past \p blobLength; Failure for anything else refused.
template <typename T>
LercResult decodeBands(T* values, const Byte* blob, size_t blobLength, int32_t cols, int32_t rows, int32_t bands,
                       BitMask* mask);

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERC2_H
