//===- codecs/fbx/VrdFbxStream.h - FBX output through the host's callbacks ===//
#ifndef VRD_CODECS_FBX_VRDFBXSTREAM_H
#define VRD_CODECS_FBX_VRDFBXSTREAM_H

#include "codecs/fbx/fbxio/Stream.h"

#include "vrd/ContentType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class SimpleOutputCallbacks;
} // namespace vrd

namespace fbx {

/// The write-only stream the exporter writes a file into: bytes are
/// gathered in a 1024-byte buffer and handed to the host's output callbacks,
/// which own the output. Statistics entries reach the output right before
/// it is closed.
class VrdFbxStream : public fbxio::Stream {
public:
  static constexpr size_t BUFFER_CAPACITY = 1024;

  struct StatsEntry {
    const uint64_t* indices = nullptr;
    uint64_t count = 0;
    vrd::ContentType contentType = vrd::CT_UNDEFINED;
    const vrd::AttributeMap* map = nullptr; ///< owned
  };

  /// \p name is the output opened when the exporter's open passes no data;
  /// \p skipExisting asks the host not to replace an existing output.
  VrdFbxStream(vrd::SimpleOutputCallbacks& callbacks, std::wstring name, const std::vector<size_t>& initialShapeIndices,
               bool skipExisting);
  ~VrdFbxStream() override;
  VrdFbxStream(const VrdFbxStream&) = delete;
  VrdFbxStream& operator=(const VrdFbxStream&) = delete;

  /// Takes over \p entry's map.
  void addStatistics(const StatsEntry& entry) { mStatsEntries.push_back(entry); }

  fbxio::StreamState state() override { return mState; }
  /// \p streamData, when given, is the output name as a wide C string.
  bool open(void* streamData) override;
  bool close() override;
  bool flush() override;
  size_t write(const void* data, size_t size) override;
  size_t read(void* buffer, size_t size) override;
  char* readLine(char* buffer, size_t maxSize) override;
  int readerId() const override { return -1; }
  int writerId() const override { return -1; }
  void seek(int64_t offset, fbxio::SeekOrigin origin) override;
  int64_t position() const override;
  void setPosition(int64_t position) override;
  int error() const override { return mError ? 1 : 0; }
  void clearError() override { mError = false; }

  bool skipped() const { return mSkipped; }

private:
  bool writeToHost(const uint8_t* data, size_t size);

  std::vector<StatsEntry> mStatsEntries;
  vrd::SimpleOutputCallbacks& mCallbacks;
  std::wstring mName;
  uint64_t mHandle = 0;
  std::unique_ptr<uint8_t[]> mBuffer;
  size_t mBufferFill = 0;
  const std::vector<size_t>& mInitialShapeIndices;
  bool mSkipExisting;
  fbxio::StreamState mState = fbxio::StreamState::Empty;
  mutable bool mError = false;
  bool mSkipped = false;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_VRDFBXSTREAM_H
