//===- codecs/common/GzipCompress.cpp - In-memory gzip streams ------------===//
#include "codecs/common/GzipCompress.h"

#include "util/RuntimeErrorST.h"

#include <zlib.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>

namespace common {

namespace {

constexpr size_t CHUNK_SIZE = 131072;
constexpr int LEVEL = 6;
// 31 is 15 + 16: 2^15 bytes of window, and zlib's added 16 that asks for a gzip header and trailer
// instead of the zlib ones.
constexpr int GZIP_WINDOW_BITS = 31; // 32 KiB window, gzip wrapper
constexpr int MEMORY_LEVEL = 8;

[[noreturn]] void throwZlibError(int code) {
  // Kept apart from the other codes so that handleException can answer STATUS_OUT_OF_MEM for it.
  if (code == Z_MEM_ERROR)
    throw std::bad_alloc();
  throw util::RuntimeErrorST("gzip compression failed: zlib error " + std::to_string(code));
}

// Ends the stream on every path, also when appending throws.
class DeflateStream {
public:
  // Construct it only after deflateInit2 has succeeded. Copying is deleted because a second owner
  // would end the same stream twice.
  explicit DeflateStream(z_stream& stream) : mStream(stream) {}
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  ~DeflateStream() { deflateEnd(&mStream); }

private:
  z_stream& mStream;
};

} // namespace

void gzipCompress(const uint8_t* data, int32_t count, std::vector<uint8_t>& out) {
  gzipCompress(data, count, out, &deflate);
}

void gzipCompress(const uint8_t* data, int32_t count, std::vector<uint8_t>& out, DeflateStep deflateStep) {
  if (count < 0)
    throw std::invalid_argument("gzipCompress: negative byte count");

  z_stream stream{};
  std::array<uint8_t, CHUNK_SIZE> chunk;
  // The cast only satisfies zlib's non-const field; deflate does not write to its input.
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(count);
  const int init = deflateInit2(&stream, LEVEL, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY);
  if (init != Z_OK)
    throwZlibError(init);
  DeflateStream guard(stream);

  // Output gathers here and reaches the caller's vector in the last step, so a throw on the way
  // leaves that vector as it was.
  std::vector<uint8_t> result;
  auto restartChunk = [&] {
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
  };
  auto flushFullChunk = [&] {
    // Only a full chunk is copied out; a partly filled one stays and is continued by the next
    // deflate step.
    if (stream.avail_out == 0) {
      result.insert(result.end(), chunk.begin(), chunk.end());
      restartChunk();
    }
  };
  restartChunk();

  while (stream.avail_in > 0) {
    const int code = deflateStep(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that no progress was possible this time.
    if (code != Z_OK && code != Z_BUF_ERROR)
      throwZlibError(code);
    flushFullChunk();
  }
  int code = Z_OK;
  // Z_OK from Z_FINISH means that output is still pending, so the chunk must be emptied before the
  // next call. A count of 0 comes straight here and still yields a complete gzip stream.
  do {
    flushFullChunk();
    code = deflateStep(&stream, Z_FINISH);
  } while (code == Z_OK);
  if (code != Z_STREAM_END)
    throwZlibError(code);
  // The tail is the used part of the last chunk: with avail_out at 131000, 131072 - 131000 = 72
  // bytes are appended.
  result.insert(result.end(), chunk.begin(), chunk.begin() + (chunk.size() - stream.avail_out));
  out = std::move(result);
}

} // namespace common
