//===- codecs/fbx/fbxio/ArrayCompression.h - zlib streams of FBX arrays ----===//
#ifndef VRD_CODECS_FBX_FBXIO_ARRAYCOMPRESSION_H
#define VRD_CODECS_FBX_FBXIO_ARRAYCOMPRESSION_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fbxio {

/// Deflate never expands data by more than about 1032 to 1; a declared
/// inflated size beyond this factor of the stream's length is a lie.
inline constexpr uint64_t MAX_INFLATE_RATIO = 1032;

/// A zlib stream (RFC 1950) of the bytes, at a fixed level so equal input
/// gives equal output.
std::string compressArray(std::string_view bytes);

/// Inflates a zlib stream that must expand to exactly expectedSize bytes.
/// The output grows as inflate produces it; a stream that ends early, runs
/// past expectedSize, or is damaged throws FormatError with the reason.
std::string inflateArray(std::string_view stream, uint64_t expectedSize);

} // namespace fbxio

#endif
