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

/// A LERC1 bit-stuffed block of \p values, \p bits each, top-first in 32-bit
/// words; the count takes one byte (at most 255 values).
inline Bytes lerc1BitStuffed(const std::vector<uint32_t>& values, int bits) {
  Bytes out{static_cast<unsigned char>(bits | (2 << 6)), static_cast<unsigned char>(values.size())};
  std::vector<uint32_t> words((values.size() * bits + 31) / 32);
  size_t g = 0;
  for (uint32_t v : values)
    for (int b = bits - 1; b >= 0; --b, ++g)
      if ((v >> b) & 1)
        words[g / 32] |= uint32_t(1) << (31 - g % 32);
  for (size_t w = 0; w < words.size(); ++w) {
    const size_t used = w + 1 < words.size() ? 32 : g - 32 * w;
    const size_t stored = (used + 7) / 8;
    const uint32_t x = words[w] >> (8 * (4 - stored));
    for (size_t k = 0; k < stored; ++k)
      out.push_back(static_cast<unsigned char>(x >> (8 * k)));
  }
  return out;
}

/// The smallest LERC1 blob: all counts 1 (0 × 0 count part), one value tile
/// in mode 2 (every value 0): 67 bytes.
inline Bytes smallestLerc1Blob(int32_t width = 1, int32_t height = 1) {
  return lerc1Blob(width, height, 0.01, Lerc1Part{0, 0, 1.0f, {}}, Lerc1Part{1, 1, 0.0f, {2}});
}

inline Bytes concat1(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

/// A LERC1 blob of a few dozen bytes declaring an image of up to 2^28
/// pixels, with what the describer must report.
struct HugeLerc1Blob {
  const char* what;
  Bytes blob;
  uint32_t valid;
  double value;
};

/// The sizes found by fuzzing: the reader allocated the declared image.
inline std::vector<HugeLerc1Blob> hugeLerc1Blobs() {
  const Lerc1Part allOne{0, 0, 1.0f, {}};
  const Lerc1Part zeros{1, 1, 0.0f, {2}};
  // Mode 1, int8 offset 3, a 0-bit block of 20000 × 13421 elements.
  const Lerc1Part zeroBits{1, 1, 5.0f, {1 | (2 << 6), 3, 0x00, 0xA0, 0xC3, 0xFF, 0x0F}};
  const uint32_t most = 20000u * 13421u;
  return {
      {"20000 x 7500, 67 bytes", lerc1Blob(20000, 7500, 0.01, allOne, zeros), 150000000u, 0.0},
      {"20000 x 13421, 68 bytes", concat1(lerc1Blob(20000, 13421, 0.01, allOne, zeros), {0}), most, 0.0},
      {"one count tile", lerc1Blob(20000, 13421, 0.01, Lerc1Part{1, 1, 1.0f, {4}}, zeros), most, 0.0},
      {"0-bit value block", lerc1Blob(20000, 13421, 0.5, allOne, zeroBits), most, 3.0},
      {"two count tiles", lerc1Blob(20000, 13421, 0.01, Lerc1Part{2, 1, 1.0f, {4, 2, 2}}, zeros), 20000u * 6710u, 0.0},
  };
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_LERC_LERCBLOBBUILDER_H
