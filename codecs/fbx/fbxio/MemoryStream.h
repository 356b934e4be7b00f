//===- codecs/fbx/fbxio/MemoryStream.h - A Stream over a byte string -------===//
#ifndef VRD_CODECS_FBX_FBXIO_MEMORYSTREAM_H
#define VRD_CODECS_FBX_FBXIO_MEMORYSTREAM_H

#include "codecs/fbx/fbxio/Stream.h"

#include <string>

namespace fbxio {

/// A Stream over bytes it owns: reads from them, writes append (or
/// overwrite at the position). For exports to memory and for tests.
class MemoryStream : public Stream {
public:
  explicit MemoryStream(std::string bytes = {}, int readerId = 0, int writerId = -1)
      : mBytes(std::move(bytes)), mReaderId(readerId), mWriterId(writerId) {}

  const std::string& bytes() const { return mBytes; }

  StreamState state() override { return mState; }
  bool open(void*) override;
  bool close() override;
  bool flush() override { return true; }
  size_t write(const void* data, size_t size) override;
  size_t read(void* buffer, size_t size) override;
  int readerId() const override { return mReaderId; }
  int writerId() const override { return mWriterId; }
  void seek(int64_t offset, SeekOrigin origin) override;
  int64_t position() const override { return static_cast<int64_t>(mPosition); }
  void setPosition(int64_t position) override { seek(position, SeekOrigin::Begin); }
  int error() const override { return mError ? 1 : 0; }
  void clearError() override { mError = false; }

private:
  std::string mBytes;
  size_t mPosition = 0;
  StreamState mState = StreamState::Closed;
  bool mError = false;
  int mReaderId;
  int mWriterId;
};

} // namespace fbxio

#endif
