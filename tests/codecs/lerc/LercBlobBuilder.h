//===- codecs/lerc/LercBlobBuilder.h - Hand-made LERC1 and LERC2 blobs ----===//
#ifndef VRD_TESTS_CODECS_LERC_LERCBLOBBUILDER_H
#define VRD_TESTS_CODECS_LERC_LERCBLOBBUILDER_H

#include "codecs/lerc/Lerc2.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vrdtest {

using Bytes = std::vector<unsigned char>;

template <typename V> void put(Bytes& out, V value) {
  unsigned char bytes[sizeof(V)];
  std::memcpy(bytes, &value, sizeof(V));
  out.insert(out.end(), bytes, bytes + sizeof(V));
}

template <typename V> void patch(Bytes& blob, size_t offset, V value) {
  std::memcpy(&blob[offset], &value, sizeof(V));
}

/// A LERC2 header of \p version (58 or 62 bytes; the checksum is filled in by
/// sealLerc2) followed by \p body (mask section and data section).
struct Lerc2Blob {
  int32_t version = 2;
  int32_t rows = 1, cols = 1, validPixels = 1, blockSize = 8, dataType = 7;
  double maxError = 0.5, minValue = 0, maxValue = 0;
  Bytes body;

  Bytes build() const {
    Bytes out(6);
    std::memcpy(out.data(), "Lerc2 ", 6);
    put<int32_t>(out, version);
    if (version >= 3)
      put<uint32_t>(out, 0);
    const int32_t blobSize = static_cast<int32_t>((version >= 3 ? 62 : 58) + body.size());
    for (int32_t v : {rows, cols, validPixels, blockSize, blobSize, dataType})
      put<int32_t>(out, v);
    for (double v : {maxError, minValue, maxValue})
      put<double>(out, v);
    out.insert(out.end(), body.begin(), body.end());
    if (version >= 3)
      seal(out);
    return out;
  }

  /// Recomputes the version-3 checksum of the band at the blob's start, when
  /// its blob size lies inside \p blob.
  static void seal(Bytes& blob) {
    int32_t blobSize;
    std::memcpy(&blobSize, &blob[30], 4);
    if (blobSize < 14 || static_cast<size_t>(blobSize) > blob.size())
      return; // a mutated size: nothing to seal
    patch<uint32_t>(blob, 10, LercNS::Lerc2::computeChecksum(blob.data() + 14, static_cast<size_t>(blobSize) - 14));
  }
};

/// A 1 × 1 Int32 band whose one tile holds a bit-stuffed block claiming
/// 0xFFFFFFFF values in 6 bytes.
inline Bytes hugeBitStuffedCountBlob() {
  Lerc2Blob b;
  b.dataType = 4;
  b.maxValue = 5;
  put<int32_t>(b.body, 0);
  b.body.insert(b.body.end(), {0x00, 0x01, 0, 0, 0, 0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
  return b.build();
}

/// One part of a LERC1 blob: tiling, byte count (of data unless overridden),
/// largest count or value, and the data.
struct Lerc1Part {
  int32_t tileRows = 0, tileCols = 0;
  float maxValue = 0;
  Bytes data;
  int32_t byteCountOverride = INT32_MIN;
};

inline Bytes lerc1Header(int32_t width, int32_t height, double maxError, int32_t version = 11, int32_t type = 8) {
  Bytes out(10);
  std::memcpy(out.data(), "CntZImage ", 10);
  put<int32_t>(out, version);
  put<int32_t>(out, type);
  put<int32_t>(out, height);
  put<int32_t>(out, width);
  put<double>(out, maxError);
  return out;
}

inline void appendPart(Bytes& out, const Lerc1Part& part) {
  put<int32_t>(out, part.tileRows);
  put<int32_t>(out, part.tileCols);
  put<int32_t>(out,
               part.byteCountOverride != INT32_MIN ? part.byteCountOverride : static_cast<int32_t>(part.data.size()));
  put<float>(out, part.maxValue);
  out.insert(out.end(), part.data.begin(), part.data.end());
}

/// A whole LERC1 band (counts and values).
inline Bytes lerc1Blob(int32_t width, int32_t height, double maxError, const Lerc1Part& counts,
                       const Lerc1Part& values) {
  Bytes out = lerc1Header(width, height, maxError);
  appendPart(out, counts);
  appendPart(out, values);
  return out;
}

/// A later LERC1 band: header and value part only.
inline Bytes lerc1ValuesBlob(int32_t width, int32_t height, double maxError, const Lerc1Part& values) {
  Bytes out = lerc1Header(width, height, maxError);
  appendPart(out, values);
  return out;
}

/// The smallest LERC1 blob: all counts 1 (0 × 0 count part), one value tile
/// in mode 2 (every value 0): 67 bytes.
inline Bytes smallestLerc1Blob(int32_t width = 1, int32_t height = 1) {
  return lerc1Blob(width, height, 0.01, Lerc1Part{0, 0, 1.0f, {}}, Lerc1Part{1, 1, 0.0f, {2}});
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_LERC_LERCBLOBBUILDER_H
