//===- codecs/fbx/FBXStreamReader.h - The importer's view of an istream ----===//
#ifndef VRD_CODECS_FBX_FBXSTREAMREADER_H
#define VRD_CODECS_FBX_FBXSTREAMREADER_H

#include "codecs/fbx/fbxio/Manager.h"
#include "codecs/fbx/fbxio/Stream.h"

#include <istream>

namespace fbx {

/// A read-only fbxio::Stream over an input stream the caller keeps alive.
/// Writes and unknown seek origins only log warnings; after the end of the
/// data, seeks clear the stream's flags without moving and count "current"
/// from the length recorded at construction.
class FBXStreamReader : public fbxio::Stream {
public:
  /// Records the stream's length (-1 when it cannot tell) and rewinds it;
  /// the reader id is the registry's for "FBX (*.fbx)".
  FBXStreamReader(std::istream& stream, const fbxio::Manager& manager);

  fbxio::StreamState state() override { return mState; }
  bool open(void* streamData) override;
  bool close() override;
  bool flush() override { return true; }
  size_t write(const void* data, size_t size) override;
  size_t read(void* buffer, size_t size) override;
  int readerId() const override { return mReaderId; }
  int writerId() const override { return -1; }
  void seek(int64_t offset, fbxio::SeekOrigin origin) override;
  int64_t position() const override;
  void setPosition(int64_t position) override;
  int error() const override;
  void clearError() override;

private:
  /// After the end of the data: clears the flags, stays put, and answers
  /// true so "current" counts from the recorded length.
  bool clearEndOfFile();

  std::istream& mStream;
  int64_t mLength = -1;
  fbxio::StreamState mState = fbxio::StreamState::Closed;
  int mReaderId = -1;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXSTREAMREADER_H
