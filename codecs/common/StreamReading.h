//===- codecs/common/StreamReading.h - Reading a whole stream into memory --===//
//
// Decoders that hand an image library a block of bytes read the stream to
// its end first. A stream's reported size is only a claim (an adaptor may
// state whatever an archive header says), so the buffer grows with the bytes
// that really arrive.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_STREAMREADING_H
#define VRD_CODECS_COMMON_STREAMREADING_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace common {

/// Every byte from the stream's current position to its end. A reported
/// size (seek to the end) only sizes the first reservation, capped, and is
/// never trusted beyond it.
std::vector<uint8_t> readWholeStream(std::istream& stream);

/// The bytes from the stream's current position to its end when its buffer
/// already holds all of them in memory (a stream over a string or a memory
/// block), without copying: valid while the stream and its buffer live and
/// are not read. Empty, with nothing consumed, otherwise.
struct StreamBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
StreamBytes viewBufferedStream(std::istream& stream);

} // namespace common

#endif // VRD_CODECS_COMMON_STREAMREADING_H
