//===- codecs/common/GzipCompress.h - In-memory gzip streams --------------===//
#ifndef VRD_CODECS_COMMON_GZIPCOMPRESS_H
#define VRD_CODECS_COMMON_GZIPCOMPRESS_H

#include <cstdint>
#include <vector>

struct z_stream_s;

namespace common {

/// Replaces \p out by the gzip stream (deflate level 6, 32 KiB window,
/// memory level 8) of \p count bytes at \p data. On failure \p out keeps its
/// contents: std::invalid_argument for a negative count, std::bad_alloc when
/// zlib runs out of memory, util::RuntimeErrorST "gzip compression failed:
/// zlib error <code>" for any other zlib error.
void gzipCompress(const uint8_t* data, int32_t count, std::vector<uint8_t>& out);

/// The deflate step gzipCompress runs (zlib's deflate); tests pass one that
/// fails.
using DeflateStep = int (*)(z_stream_s* stream, int flush);
void gzipCompress(const uint8_t* data, int32_t count, std::vector<uint8_t>& out, DeflateStep deflateStep);

} // namespace common

#endif // VRD_CODECS_COMMON_GZIPCOMPRESS_H
