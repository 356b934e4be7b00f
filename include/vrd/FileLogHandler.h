//===- vrd/FileLogHandler.h - Log records to a UTF-8 text file ------------===//
#ifndef VRD_FILELOGHANDLER_H
#define VRD_FILELOGHANDLER_H

#include "vrd/Export.h"
#include "vrd/LogHandler.h"
#include "vrd/Object.h"

#include <cstddef>

namespace vrd {

/// The ready-made handler that writes each accepted record as one UTF-8 line
/// "[time stamp] [level] message" to a file, flushed per record. The file is
/// created (with missing parent folders) and truncated when the first record
/// arrives; a failure to open it fails that logging call, and the next record
/// tries again.
class VRD_API FileLogHandler : public LogHandler, public Object {
public:
  /// Makes a file handler accepting \p levels (\p count entries), writing to
  /// \p path. The path is a file-name pattern: "%N" (optionally with a width,
  /// "%5N") is a file counter and date/time placeholders are expanded; an
  /// empty path means "%5N.log". A relative path is taken relative to the
  /// working directory at the time the handler is added. The level array is
  /// not copied and must outlive the handler; the path is copied. The caller
  /// releases the handler with destroy() after removing it.
  static FileLogHandler* create(const LogLevel* levels, size_t count, const wchar_t* path);

  /// The path given to create, NUL-terminated, owned by the handler.
  virtual const wchar_t* getPath() const = 0;

protected:
  FileLogHandler() = default;
  ~FileLogHandler() override;
};

} // namespace vrd

#endif // VRD_FILELOGHANDLER_H
