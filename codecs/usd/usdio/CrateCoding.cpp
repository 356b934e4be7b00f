//===- codecs/usd/usdio/CrateCoding.cpp - LZ4 chunk framing and integer coding ===//
#include "codecs/usd/usdio/CrateCoding.h"

#include <lz4.h>

#include <map>
#include <stdexcept>

namespace usdio {

namespace {

void appendLittleEndian(std::vector<uint8_t>& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One LZ4 block of \p size bytes appended to \p out; answers its size.
size_t appendBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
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
  const size_t chunks = (size + maxBlock - 1) / maxBlock;
  if (chunks > 127)
    throw std::runtime_error("too much data for one compressed block");
  out.push_back(static_cast<uint8_t>(chunks));
  for (size_t offset = 0; offset < size; offset += maxBlock) {
    const size_t length = std::min(maxBlock, size - offset);
    const size_t sizeAt = out.size();
    appendLittleEndian(out, 0, 4);
    const size_t written = appendBlock(out, data + offset, length);
    for (size_t i = 0; i < 4; ++i)
      out[sizeAt + i] = static_cast<uint8_t>(written >> (8 * i));
  }
  return out;
}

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

} // namespace usdio
