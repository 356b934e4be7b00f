//===- codecs/fbx/VrdFbxStream.cpp - FBX output through the host's callbacks ===//
#include "codecs/fbx/VrdFbxStream.h"

#include "codecs/fbx/FBXConstants.h"

#include "vrd/AttributeMap.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <algorithm>
#include <cstring>

namespace fbx {

// The shape indices are kept by reference and read in close(), so the caller's vector must outlive
// the stream. The buffer starts uninitialised; only its first mBufferFill bytes are meaningful.
VrdFbxStream::VrdFbxStream(vrd::SimpleOutputCallbacks& callbacks, std::wstring name,
                           const std::vector<size_t>& initialShapeIndices, bool skipExisting)
    : mCallbacks(callbacks), mName(std::move(name)), mBuffer(new uint8_t[BUFFER_CAPACITY]),
      mInitialShapeIndices(initialShapeIndices), mSkipExisting(skipExisting) {}

VrdFbxStream::~VrdFbxStream() {
  // The maps are released here and not in close(), so they are freed even when the stream was
  // never opened or closed.
  for (const StatsEntry& entry : mStatsEntries)
    if (entry.map != nullptr)
      entry.map->destroy();
}

bool VrdFbxStream::open(void* streamData) {
  // Replaces the constructor's name for good; the log messages below use it too.
  if (streamData != nullptr)
    mName = static_cast<const wchar_t*>(streamData);
  // Starts as an error, so a host that leaves the status untouched counts as a failed open.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  mHandle = mCallbacks.open(
      encoder::id().c_str(), vrd::CT_GEOMETRY, mName.c_str(), vrd::SimpleOutputCallbacks::SE_NATIVE,
      mSkipExisting ? vrd::SimpleOutputCallbacks::IF_NOT_EXISTING : vrd::SimpleOutputCallbacks::REPLACE, &status);
  if (status == vrd::STATUS_OK) {
    mState = fbxio::StreamState::Open;
    return true;
  }
  // Set for a skipped output as well; skipped() is what tells that case from a real failure.
  mError = true;
  if (status == vrd::STATUS_FILE_ALREADY_EXISTS) {
    mSkipped = true;
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "Encoder '%s' : must not override, skipping write operation of '%s'.") %
        encoder::id() % mName;
  } else {
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to open file/block '%s'.") %
        encoder::id() % mName;
  }
  return false;
}

bool VrdFbxStream::writeToHost(const uint8_t* data, size_t size) {
  if (mCallbacks.write(mHandle, data, size) != vrd::STATUS_OK) {
    mError = true;
    return false;
  }
  return true;
}

bool VrdFbxStream::close() {
  // The handle is valid only until the close below, so the statistics have to go first. Their
  // result is ignored and cannot make close() fail.
  for (const StatsEntry& entry : mStatsEntries)
    (void)mCallbacks.logStats(mHandle, entry.indices, static_cast<size_t>(entry.count), entry.contentType, entry.map);
  bool written = true;
  if (mBufferFill > 0) {
    // A failed write does not return early: the host's handle still has to be closed, and the
    // failure is reported afterwards.
    written = mCallbacks.write(mHandle, mBuffer.get(), mBufferFill) == vrd::STATUS_OK;
    mBufferFill = 0;
  }
  const vrd::Status closed = mCallbacks.close(
      mHandle, mInitialShapeIndices.empty() ? nullptr : mInitialShapeIndices.data(), mInitialShapeIndices.size());
  if (!written || closed != vrd::STATUS_OK) {
    mError = true;
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("Encoder '%s' : failed to close file/block.") % encoder::id();
    return false;
  }
  mState = fbxio::StreamState::Closed;
  return true;
}

bool VrdFbxStream::flush() {
  if (mBufferFill == 0)
    return true;
  const size_t fill = mBufferFill;
  // Emptied before the write, so bytes the host refuses are dropped and not sent again by a later
  // flush.
  mBufferFill = 0;
  return writeToHost(mBuffer.get(), fill);
}

size_t VrdFbxStream::write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t remaining = size;
  // Example with 1000 bytes buffered: a write of 500 fills up with 24, sends the full 1024 and
  // keeps 476 in the buffer. A write of 3000 also fills up with 24, then passes the other 2976
  // straight to the host.
  const size_t n = std::min(BUFFER_CAPACITY - mBufferFill, remaining);
  std::memcpy(mBuffer.get() + mBufferFill, bytes, n);
  mBufferFill += n;
  bytes += n;
  remaining -= n;
  if (mBufferFill == BUFFER_CAPACITY) {
    mBufferFill = 0;
    if (!writeToHost(mBuffer.get(), BUFFER_CAPACITY))
      return 0;
  }
  // Bytes can remain only if the buffer was full and has just been sent, so writing past it keeps
  // the order, and the copy below may start at offset 0.
  if (remaining >= BUFFER_CAPACITY) {
    if (!writeToHost(bytes, remaining))
      return 0;
  } else if (remaining > 0) {
    std::memcpy(mBuffer.get(), bytes, remaining);
    mBufferFill = remaining;
  }
  return size;
}

size_t VrdFbxStream::read(void*, size_t) {
  mError = true;
  return 0;
}

char* VrdFbxStream::readLine(char*, size_t) {
  mError = true;
  return nullptr;
}

void VrdFbxStream::seek(int64_t offset, fbxio::SeekOrigin origin) {
  // Buffered bytes belong to the old position and must reach the host before it moves. If that
  // fails, the position stays and mError is already set.
  if (!flush())
    return;
  const vrd::SimpleOutputCallbacks::SeekOrigin hostOrigin =
      origin == fbxio::SeekOrigin::Begin     ? vrd::SimpleOutputCallbacks::SO_BEGIN
      : origin == fbxio::SeekOrigin::Current ? vrd::SimpleOutputCallbacks::SO_CURRENT
                                             : vrd::SimpleOutputCallbacks::SO_END;
  if (mCallbacks.seek(mHandle, offset, hostOrigin) != vrd::STATUS_OK)
    mError = true;
}

int64_t VrdFbxStream::position() const {
  vrd::Status status = vrd::STATUS_OK;
  const int64_t told = mCallbacks.tell(mHandle, &status);
  if (status != vrd::STATUS_OK)
    mError = true;
  // The host knows only the bytes handed to it: with 2048 told and 100 buffered, the position is
  // 2148.
  return told + static_cast<int64_t>(mBufferFill);
}

void VrdFbxStream::setPosition(int64_t position) {
  seek(position, fbxio::SeekOrigin::Begin);
}

} // namespace fbx
