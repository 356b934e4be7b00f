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
//                    chunk-framed. 64-bit integers code the same way with an
//                    int64 common difference and int16, int32 and int64
//                    for the codes 1 to 3.
//
// The decoding halves take bytes from outside: every size is checked
// against the bytes given and the room asked for before anything is
// written, and they throw usdio::Error on the first fault.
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

/// The largest output an LZ4 block of \p compressedSize bytes can decode to
/// (its longest runs of 255-byte length codes), so that a declared size
/// beyond it is refused before any allocation.
uint64_t maxDecompressedSize(uint64_t compressedSize);
/// Decodes the chunk-framed LZ4 of \p size bytes at \p data into \p out,
/// which has room for \p capacity bytes; answers the bytes written.
size_t decompressChunks(const uint8_t* data, size_t size, uint8_t* out, size_t capacity);
/// decompressChunks that must fill exactly \p expected bytes.
std::vector<uint8_t> decompressChunksExactly(const uint8_t* data, size_t size, size_t expected);
/// Decodes \p count integers of the (unframed) coding at \p data into
/// \p out, which has room for \p count values; the input must be used up.
void decodeIntegers(const uint8_t* data, size_t size, size_t count, int32_t* out);
void decodeIntegers(const uint8_t* data, size_t size, size_t count, int64_t* out);
/// The encoded size of \p count integers is at most this (32 or 64 bits).
uint64_t maxEncodedIntegersSize(uint64_t count, bool wide);
/// decompressChunks, then decodeIntegers: \p count values of \p T
/// (int32_t or int64_t) from \p size framed bytes. Refuses a count the
/// bytes cannot hold before allocating.
template <typename T> std::vector<T> decompressIntegers(const uint8_t* data, size_t size, uint64_t count);

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_CRATECODING_H
