//===- codecs/fbx/fbxio/MemoryStream.cpp - A Stream over a byte string -----===//
#include "codecs/fbx/fbxio/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace fbxio {

// Serves reads and writes from one byte string with one shared position. Opening rewinds and
// clears the error but keeps the bytes.
bool MemoryStream::open(void*) {
  mState = StreamState::Open;
  mPosition = 0;
  mError = false;
  return true;
}

bool MemoryStream::close() {
  mState = StreamState::Closed;
  return true;
}

size_t MemoryStream::write(const void* data, size_t size) {
  // A position past the end is allowed by seek; the gap is filled with zeros here.
  if (mPosition > mBytes.size())
    mBytes.resize(mPosition, '\0');
  // Overwrites what exists and appends the rest: 5 bytes at position 8 of 10 replace 2 and leave
  // 13.
  mBytes.replace(mPosition, std::min(size, mBytes.size() - mPosition), static_cast<const char*>(data), size);
  mPosition += size;
  return size;
}

size_t MemoryStream::read(void* buffer, size_t size) {
  const size_t available = mPosition < mBytes.size() ? mBytes.size() - mPosition : 0;
  const size_t count = std::min(size, available);
  if (count > 0)
    std::memcpy(buffer, mBytes.data() + mPosition, count);
  mPosition += count;
  // A short read raises the error, which stays until clearError or open.
  if (count < size)
    mError = true;
  return count;
}

void MemoryStream::seek(int64_t offset, SeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
  case SeekOrigin::Begin: break;
  case SeekOrigin::Current: base = static_cast<int64_t>(mPosition); break;
  case SeekOrigin::End: base = static_cast<int64_t>(mBytes.size()); break;
  default: mError = true; return;
  }
  // A target before the start leaves the position unchanged.
  if (base + offset < 0) {
    mError = true;
    return;
  }
  mPosition = static_cast<size_t>(base + offset);
}

} // namespace fbxio
