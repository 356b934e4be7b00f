//===- codecs/fbx/fbxio/ArrayCompression.cpp - zlib streams of FBX arrays --===//
#include "codecs/fbx/fbxio/ArrayCompression.h"

#include "codecs/fbx/fbxio/FormatError.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace fbxio {

namespace {

// Deflate dominates writing large meshes: level 1 writes about five times
// faster than 6 for files some 13 % larger.
constexpr int COMPRESSION_LEVEL = 1;
constexpr size_t INFLATE_CHUNK = 64 * 1024;

} // namespace

std::string compressArray(std::string_view bytes) {
  // The bound is zlib's worst case for this input size, so the output cannot run out of room; the
  // string is cut to the real length afterwards.
  uLong bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  uLongf written = bound;
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &written, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), COMPRESSION_LEVEL) != Z_OK)
    throw FormatError("zlib could not compress an array");
  out.resize(written);
  return out;
}

std::string inflateArray(std::string_view stream, uint64_t expectedSize) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    throw FormatError("zlib could not start inflating");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(std::min<size_t>(stream.size(), UINT_MAX));
  int status = Z_OK;
  while (status == Z_OK) {
    // One chunk past the expected size is enough to tell an overlong stream.
    const size_t room = static_cast<size_t>(std::min<uint64_t>(INFLATE_CHUNK, expectedSize + 1 - out.size()));
    // At the top of each turn out holds at most expectedSize bytes, as anything longer has thrown,
    // so room is at least 1. With 100 bytes expected, the first chunk is 101: a correct stream
    // leaves one byte unused, an overlong one fills it.
    const size_t start = out.size();
    out.resize(start + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    // Cuts off what inflate did not fill, so out.size() counts real bytes in the checks and as the
    // next start.
    out.resize(start + room - z.avail_out);
    if (out.size() > expectedSize) {
      // z_stream has no destructor, so its state must be released before each throw.
      inflateEnd(&z);
      throw FormatError("a compressed array inflates to more than its declared " + std::to_string(expectedSize) +
                        " bytes");
    }
    if (status == Z_BUF_ERROR && z.avail_in == 0)
      break;
  }
  inflateEnd(&z);
  // A truncated stream ends the loop with Z_BUF_ERROR, as inflate has no input left to make
  // progress with; damaged data ends it with another error code.
  if (status != Z_STREAM_END)
    throw FormatError("a compressed array is not a complete zlib stream");
  // Only a stream that ended properly but too short gets here; too long was caught in the loop.
  if (out.size() != expectedSize)
    throw FormatError("a compressed array inflates to " + std::to_string(out.size()) + " bytes, not its declared " +
                      std::to_string(expectedSize));
  return out;
}

} // namespace fbxio
