//===- codecs/common/EmbeddedResourceReading.h - Byte ranges of containers ===//
//
// Adaptors of embedded resources (textures inside shape buffers, images in
// glTF buffers) hand out one byte range of a container. The range comes
// from a URI and is outside input: the container's length is taken first,
// and the buffer grows as bytes arrive, so a range far beyond the container
// never allocates its declared size. Each adaptor reports the failures in
// its own words.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_EMBEDDEDRESOURCEREADING_H
#define VRD_CODECS_COMMON_EMBEDDEDRESOURCEREADING_H

#include "codecs/common/EmbeddedResourcePath.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace common {

struct EmbeddedResourceBytes {
  enum class Failure {
    NONE,
    /// The offset lies beyond the container, or the stream cannot seek there.
    SEEK,
    /// The range runs past the container's end (bytesRead were there).
    SHORT_READ,
    /// The stream failed while reading.
    READ_ERROR,
  };

  std::string bytes;
  Failure failure = Failure::NONE;
  int64_t bytesRead = 0;
};

/// The bytes [offset, offset + size) of \p in (read from its start); on a
/// failure the bytes are not to be used.
EmbeddedResourceBytes readEmbeddedResource(std::istream& in, const EmbeddedResourceRange& range);

} // namespace common

#endif // VRD_CODECS_COMMON_EMBEDDEDRESOURCEREADING_H
