//===- codecs/common/EmbeddedResourceReading.cpp - Byte ranges of containers ===//
#include "codecs/common/EmbeddedResourceReading.h"

#include <algorithm>
#include <istream>
#include <optional>

namespace common {

namespace {

/// Reading grows the buffer by at most this much at a time.
constexpr int64_t EMBEDDED_READ_CHUNK = int64_t(1) << 20;

/// The stream's length, when it can tell it; the position is kept.
std::optional<int64_t> embeddedStreamLength(std::istream& stream) {
  const std::streampos current = stream.tellg();
  // A failed seek leaves failbit set, so the later seek in readEmbeddedResource fails as well and
  // the result is SEEK.
  if (current < 0 || !stream.seekg(0, std::ios::end))
    return std::nullopt;
  const std::streampos end = stream.tellg();
  stream.seekg(current);
  if (end < 0 || !stream)
    return std::nullopt;
  return static_cast<int64_t>(end);
}

} // namespace

EmbeddedResourceBytes readEmbeddedResource(std::istream& in, const EmbeddedResourceRange& range) {
  using Failure = EmbeddedResourceBytes::Failure;
  EmbeddedResourceBytes result;
  const std::optional<int64_t> length = embeddedStreamLength(in);
  if (length && range.offset > *length) {
    result.failure = Failure::SEEK;
    return result;
  }
  // Subtracting avoids the overflow that offset + size could cause. With length 100 and offset 90,
  // a size of 11 fails here and bytesRead is 10.
  if (length && range.size > *length - range.offset) {
    result.failure = Failure::SHORT_READ;
    result.bytesRead = *length - range.offset;
    return result;
  }
  // When the length is unknown, this seek and the loop below are what find out a range that does
  // not fit.
  in.seekg(range.offset, std::ios::beg);
  if (!in) {
    result.failure = Failure::SEEK;
    return result;
  }
  std::string& bytes = result.bytes;
  while (static_cast<int64_t>(bytes.size()) < range.size) {
    const size_t before = bytes.size();
    const int64_t chunk = std::min(EMBEDDED_READ_CHUNK, range.size - static_cast<int64_t>(before));
    bytes.resize(before + static_cast<size_t>(chunk));
    in.read(bytes.data() + before, chunk);
    // Cuts the buffer back to what arrived, so that its size is the true count even after a
    // partial chunk.
    bytes.resize(before + static_cast<size_t>(in.gcount()));
    if (in.gcount() < chunk)
      break;
  }
  result.bytesRead = static_cast<int64_t>(bytes.size());
  // Reaching the end of the stream sets eofbit and failbit but not badbit, which is why bad()
  // separates an I/O error from a short container.
  if (result.bytesRead != range.size)
    result.failure = in.bad() ? Failure::READ_ERROR : Failure::SHORT_READ;
  return result;
}

} // namespace common
