//===- codecs/fbx/fbxio/Stream.h - The byte stream of imports and exports --===//
#ifndef VRD_CODECS_FBX_FBXIO_STREAM_H
#define VRD_CODECS_FBX_FBXIO_STREAM_H

#include <cstddef>
#include <cstdint>

namespace fbxio {

enum class StreamState { Closed = 0, Open = 1, Empty = 2 };

/// Seek origins: 0 from the start, 1 from the current position, 2 from the
/// end. Other values are passed through for the stream to refuse.
enum class SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

/// What the importer reads from and the exporter writes to. The operations
/// come in this order: state, open, close, flush, write, read, read a line,
/// reader id, writer id, seek, position, set position, error, clear error.
class Stream {
public:
  virtual ~Stream() = default;

  virtual StreamState state() = 0;
  /// Opens (or rewinds) the stream; the argument is the caller's data.
  virtual bool open(void* streamData) = 0;
  virtual bool close() = 0;
  virtual bool flush() = 0;
  /// Bytes written.
  virtual size_t write(const void* data, size_t size) = 0;
  /// Bytes read; fewer at the end.
  virtual size_t read(void* buffer, size_t size) = 0;
  /// Reads up to maxSize - 1 bytes through the end of a line into buffer
  /// and ends them with NUL; null at the end of the data.
  virtual char* readLine(char* buffer, size_t maxSize);
  /// The registry id of the reader (writer) format, -1 for none.
  virtual int readerId() const = 0;
  virtual int writerId() const = 0;
  virtual void seek(int64_t offset, SeekOrigin origin) = 0;
  /// The position, or -1 when it cannot be told.
  virtual int64_t position() const = 0;
  virtual void setPosition(int64_t position) = 0;
  /// Non-zero after a failed operation.
  virtual int error() const = 0;
  virtual void clearError() = 0;
};

} // namespace fbxio

#endif
