//===- codecs/usd/usdio/Asset.cpp - Bytes a resolver opens ----------------===//
#include "codecs/usd/usdio/Asset.h"

#include <cstring>

namespace usdio {

MemoryAsset::MemoryAsset(const std::vector<unsigned char>& bytes) {
  assign(bytes.data(), bytes.size());
}

MemoryAsset::MemoryAsset(std::string_view bytes) {
  assign(bytes.data(), bytes.size());
}

void MemoryAsset::assign(const void* data, size_t size) {
  // An empty asset still gets a one-byte block, so getBuffer answers non-null for it. The array
  // deleter matches the new[] above the const char pointer the buffer is stored in.
  std::shared_ptr<char> buffer(new char[size == 0 ? 1 : size], std::default_delete<char[]>());
  if (size != 0)
    std::memcpy(buffer.get(), data, size);
  mBuffer = std::move(buffer);
  mSize = size;
}

size_t MemoryAsset::read(void* buffer, size_t count, size_t offset) const {
  // Testing the offset first keeps mSize - offset from wrapping around. Ten bytes read with offset
  // 8 and count 5 copy 2.
  if (!mBuffer || offset >= mSize)
    return 0;
  const size_t n = count < mSize - offset ? count : mSize - offset;
  std::memcpy(buffer, mBuffer.get() + offset, n);
  return n;
}

} // namespace usdio
