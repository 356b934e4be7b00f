//===- codecs/usd/usdio/CrateCoding.cpp - LZ4 chunk framing and integer coding ===//
#include "codecs/usd/usdio/CrateCoding.h"

#include "codecs/usd/usdio/Error.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace usdio {

namespace {

// Turns integer arrays into compact byte blocks and back, and wraps bytes in LZ4 chunk framing. On
// the way out, encodeIntegers builds a difference-coded buffer that compressChunks compresses and
// frames; on the way in, decompressIntegers unframes into a scratch buffer and hands the filled
// part to decodeIntegers. The allocating decoders compare declared sizes and counts with what the
// compressed bytes could yield before they allocate, and the decoding half reports bad input as
// Error, while the compressing half throws std::runtime_error. The functions keep no state between
// calls.
void appendLittleEndian(std::vector<uint8_t>& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One LZ4 block of \p size bytes appended to \p out; answers its size.
size_t appendBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  // The block is compressed straight into the tail of out: the vector grows by LZ4's worst case
  // for size bytes and is trimmed to the written length afterwards. size must stay within
  // LZ4_MAX_INPUT_SIZE, since LZ4_compressBound answers 0 beyond it.
  const int bound = LZ4_compressBound(static_cast<int>(size));
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(bound));
  const int written = LZ4_compress_default(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(&out[start]),
                                           static_cast<int>(size), bound);
  if (written <= 0 && size != 0)
    throw std::runtime_error("LZ4 compression failed");
  out.resize(start + static_cast<size_t>(written));
  return static_cast<size_t>(written);
}

} // namespace

std::vector<uint8_t> compressChunks(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  const size_t maxBlock = LZ4_MAX_INPUT_SIZE;
  if (size <= maxBlock) {
    out.reserve(1 + static_cast<size_t>(LZ4_compressBound(static_cast<int>(size))));
    out.push_back(0);
    appendBlock(out, data, size);
    return out;
  }
  // Rounds up so that a partial last chunk counts: were maxBlock 10, 25 bytes would give (25 + 9)
  // / 10 = 3 chunks of 10, 10 and 5 bytes.
  const size_t chunks = (size + maxBlock - 1) / maxBlock;
  // The count has to fit the single leading byte, and 127 keeps it positive even when that byte is
  // read as signed.
  if (chunks > 127)
    throw std::runtime_error("too much data for one compressed block");
  out.push_back(static_cast<uint8_t>(chunks));
  for (size_t offset = 0; offset < size; offset += maxBlock) {
    const size_t length = std::min(maxBlock, size - offset);
    const size_t sizeAt = out.size();
    // Holds the place of the compressed size, which is known only after appendBlock. It is patched
    // through an index, not a pointer, because appending may move the vector's storage.
    appendLittleEndian(out, 0, 4);
    const size_t written = appendBlock(out, data + offset, length);
    for (size_t i = 0; i < 4; ++i)
      out[sizeAt + i] = static_cast<uint8_t>(written >> (8 * i));
  }
  return out;
}

// Worked example: 5, 8, 11, 300 give the differences 5, 3, 3, 289, so 3 is the common one. The
// codes are 1, 0, 0, 2, packed as 0x81, and the output is 03 00 00 00, 81, 05, 21 01.
std::vector<uint8_t> encodeIntegers(const std::vector<int32_t>& values) {
  const size_t n = values.size();
  std::vector<int32_t> deltas(n);
  int32_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    // Differences wrap in 32 bits, as the decoder's sums do.
    deltas[i] = static_cast<int32_t>(static_cast<uint32_t>(values[i]) - static_cast<uint32_t>(previous));
    previous = values[i];
  }
  // The most common difference; of equally common ones the largest, so the
  // choice depends on the values alone.
  int32_t common = 0;
  if (n != 0) {
    std::map<int32_t, size_t> counts;
    for (int32_t d : deltas)
      ++counts[d];
    size_t best = 0;
    // The map walks its keys in ascending order, so >= lets a larger difference replace a smaller
    // one that is equally common.
    for (const auto& [delta, count] : counts)
      if (count >= best) {
        best = count;
        common = delta;
      }
  }
  std::vector<uint8_t> out;
  out.reserve(4 + (n + 3) / 4 + n * 4);
  appendLittleEndian(out, static_cast<uint32_t>(common), 4);
  const size_t codesAt = out.size();
  // The code bytes come first but are filled last: they are laid down as zeros so that each 2-bit
  // code can be ORed in while the differences grow behind them.
  out.resize(codesAt + (n + 3) / 4, 0);
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = deltas[i];
    uint8_t code;
    if (d == common) {
      code = 0;
    } else if (d >= INT8_MIN && d <= INT8_MAX) {
      code = 1;
      appendLittleEndian(out, static_cast<uint8_t>(static_cast<int8_t>(d)), 1);
    } else if (d >= INT16_MIN && d <= INT16_MAX) {
      code = 2;
      appendLittleEndian(out, static_cast<uint16_t>(static_cast<int16_t>(d)), 2);
    } else {
      code = 3;
      appendLittleEndian(out, static_cast<uint32_t>(d), 4);
    }
    out[codesAt + i / 4] = static_cast<uint8_t>(out[codesAt + i / 4] | (code << (2 * (i % 4))));
  }
  return out;
}

std::vector<uint8_t> compressIntegers(const std::vector<int32_t>& values) {
  const std::vector<uint8_t> encoded = encodeIntegers(values);
  return compressChunks(encoded.data(), encoded.size());
}

// Saturates at the largest uint64_t instead of wrapping. For 10 bytes the answer is 10 * 255 + 64
// = 2614.
uint64_t maxDecompressedSize(uint64_t compressedSize) {
  // Every input byte beyond the token may extend a length by at most 255.
  if (compressedSize > std::numeric_limits<uint64_t>::max() / 256)
    return std::numeric_limits<uint64_t>::max();
  return compressedSize * 255 + 64;
}

size_t decompressChunks(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
  if (size == 0)
    throw Error("empty compressed block");
  const unsigned chunks = data[0];
  // LZ4 takes int sizes; larger rooms are offered in pieces it can count.
  const size_t maxRoom = static_cast<size_t>(std::numeric_limits<int>::max());
  auto block = [&](const uint8_t* in, size_t inSize, size_t written) -> size_t {
    if (inSize > maxRoom)
      throw Error("compressed chunk of " + std::to_string(inSize) + " bytes is too large");
    // Each chunk gets what the earlier ones left over, so the chunks together stay within
    // capacity.
    const size_t room = std::min(capacity - written, maxRoom);
    if (inSize == 0)
      return 0;
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out + written),
                                      static_cast<int>(inSize), static_cast<int>(room));
    if (n < 0)
      throw Error("corrupt LZ4 block or one larger than its declared size");
    return static_cast<size_t>(n);
  };
  if (chunks == 0)
    return block(data + 1, size - 1, 0);
  size_t pos = 1;
  size_t written = 0;
  for (unsigned c = 0; c < chunks; ++c) {
    if (size - pos < 4)
      throw Error("compressed chunk header past the end of its block");
    int32_t chunkSize;
    std::memcpy(&chunkSize, data + pos, 4);
    pos += 4;
    if (chunkSize < 0 || static_cast<size_t>(chunkSize) > size - pos)
      throw Error("compressed chunk of " + std::to_string(chunkSize) + " bytes exceeds the " +
                  std::to_string(size - pos) + " bytes left");
    written += block(data + pos, static_cast<size_t>(chunkSize), written);
    pos += static_cast<size_t>(chunkSize);
  }
  return written;
}

std::vector<uint8_t> decompressChunksExactly(const uint8_t* data, size_t size, size_t expected) {
  if (expected > maxDecompressedSize(size))
    throw Error("a compressed block of " + std::to_string(size) + " bytes cannot hold " + std::to_string(expected) +
                " bytes");
  std::vector<uint8_t> out(expected);
  const size_t n = decompressChunks(data, size, out.data(), out.size());
  if (n != expected)
    throw Error("decompressed " + std::to_string(n) + " bytes, expected " + std::to_string(expected));
  return out;
}

namespace {

template <typename T, typename Small, typename Medium>
void decodeIntegersAs(const uint8_t* data, size_t size, size_t count, T* out) {
  using U = std::make_unsigned_t<T>;
  // Same as rounding count / 4 up, written without count + 3, which could wrap for a huge count.
  const size_t codesSize = count / 4 + (count % 4 != 0 ? 1 : 0);
  // Subtracts on the side already known to be large enough; adding codesSize to sizeof(T) might
  // wrap and let a short block pass.
  if (size < sizeof(T) || size - sizeof(T) < codesSize)
    throw Error("integer block of " + std::to_string(size) + " bytes is too short for " + std::to_string(count) +
                " values");
  T common;
  std::memcpy(&common, data, sizeof(T));
  const uint8_t* codes = data + sizeof(T);
  size_t pos = sizeof(T) + codesSize;
  // Sums wrap in the output type, as the encoder's differences do.
  U previous = 0;
  for (size_t i = 0; i < count; ++i) {
    const unsigned code = (codes[i / 4] >> (2 * (i % 4))) & 3u;
    U delta;
    auto take = [&](auto sample) {
      using S = decltype(sample);
      if (size - pos < sizeof(S))
        throw Error("integer differences past the end of their block");
      S v;
      std::memcpy(&v, data + pos, sizeof(S));
      pos += sizeof(S);
      // Going through T extends the sign before the value becomes unsigned: an int8 of -2 turns
      // into 0xFFFFFFFE for 32 bits, and adding that steps back by 2.
      return static_cast<U>(static_cast<T>(v));
    };
    switch (code) {
    case 0: delta = static_cast<U>(common); break;
    case 1: delta = take(Small()); break;
    case 2: delta = take(Medium()); break;
    default: delta = take(T()); break;
    }
    previous = static_cast<U>(previous + delta);
    out[i] = static_cast<T>(previous);
  }
  if (pos != size)
    throw Error("integer block has " + std::to_string(size - pos) + " bytes left over");
}

} // namespace

void decodeIntegers(const uint8_t* data, size_t size, size_t count, int32_t* out) {
  decodeIntegersAs<int32_t, int8_t, int16_t>(data, size, count, out);
}

void decodeIntegers(const uint8_t* data, size_t size, size_t count, int64_t* out) {
  decodeIntegersAs<int64_t, int16_t, int32_t>(data, size, count, out);
}

uint64_t maxEncodedIntegersSize(uint64_t count, bool wide) {
  const uint64_t width = wide ? 8 : 4;
  // The common difference, the code bytes rounded up generously, and full width for each value:
  // four 32-bit integers give 4 + 1 + 1 + 16 = 22 bytes.
  return width + count / 4 + 1 + count * width;
}

template <typename T> std::vector<T> decompressIntegers(const uint8_t* data, size_t size, uint64_t count) {
  // Each value takes at least its 2-bit code in the decoded block.
  if (count / 4 > maxDecompressedSize(size) || count > std::numeric_limits<uint64_t>::max() / 16)
    throw Error("a compressed block of " + std::to_string(size) + " bytes cannot hold " + std::to_string(count) +
                " integers");
  // The scratch buffer takes the smaller of two limits, what count integers can need and what size
  // bytes can expand to, so a large count with little data stays cheap here.
  const uint64_t bound = std::min(maxEncodedIntegersSize(count, sizeof(T) == 8), maxDecompressedSize(size));
  std::vector<uint8_t> encoded(static_cast<size_t>(bound));
  const size_t n = decompressChunks(data, size, encoded.data(), encoded.size());
  std::vector<T> values(static_cast<size_t>(count));
  // Passes n, the bytes really decoded, and not the buffer's size, because decodeIntegers refuses
  // leftover bytes.
  decodeIntegers(encoded.data(), n, values.size(), values.data());
  return values;
}

// The template is defined in this source file, so other files can link against just these two
// instantiations.
template std::vector<int32_t> decompressIntegers<int32_t>(const uint8_t*, size_t, uint64_t);
template std::vector<int64_t> decompressIntegers<int64_t>(const uint8_t*, size_t, uint64_t);

} // namespace usdio
