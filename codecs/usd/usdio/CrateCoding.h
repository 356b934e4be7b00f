//===- codecs/usd/usdio/CrateCoding.h - LZ4 chunk framing and integer coding ===//
//
// The two codings of crate files:
//
//   chunk framing    one byte, the number of chunks; 0 means one LZ4 block
//                    follows, filling the rest. Inputs above LZ4's largest
//                    block are cut into chunks, each an int32 compressed size
//                    and its LZ4 block.
//   integer coding   32-bit integers as differences from their predecessor
//                    (the first from 0): the most common difference as an
//                    int32, then 2-bit codes, four to a byte, lowest bits
//                    first (0 the common difference, 1 an int8, 2 an int16,
//                    3 an int32 follows), then the differences those codes
//                    announce, little-endian, in order. The result is then
//                    chunk-framed.
//
// The decoding halves come with the crate reader.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_CRATECODING_H
#define VRD_CODECS_USD_USDIO_CRATECODING_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace usdio {

/// \p size bytes at \p data, chunk-framed LZ4.
std::vector<uint8_t> compressChunks(const uint8_t* data, size_t size);
/// The integer coding of \p values, before framing.
std::vector<uint8_t> encodeIntegers(const std::vector<int32_t>& values);
/// encodeIntegers, then compressChunks.
std::vector<uint8_t> compressIntegers(const std::vector<int32_t>& values);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_CRATECODING_H
