//===- vrd/LogHandler.h - Receiver of formatted log records ---------------===//
#ifndef VRD_LOGHANDLER_H
#define VRD_LOGHANDLER_H

#include "vrd/Export.h"
#include "vrd/LogLevel.h"

#include <cstddef>

namespace vrd {

/// A receiver of log records, registered with addLogHandler. The host derives
/// its own handlers from this class; ConsoleLogHandler and FileLogHandler are
/// the ready-made ones. The registry keeps only the raw pointer: the host
/// removes a handler with removeLogHandler before it destroys it.
class VRD_API LogHandler {
public:
  /// The levels fatal, error, warning, info, debug, trace, in that order.
  static const LogLevel ALL[6];
  /// The number of entries of ALL.
  static const size_t ALL_COUNT = 6;

  /// Receives one formatted record (a NUL-terminated wide line without a
  /// trailing line break) and its level. Called on the logging thread, by one
  /// thread at a time per handler, never after removeLogHandler has returned.
  virtual void handleLogEvent(const wchar_t* msg, LogLevel level) = 0;

  /// The levels this handler accepts, with their number through \p count.
  /// Read once when the handler is added: later changes have no effect on
  /// which records it receives.
  virtual const LogLevel* getLevels(size_t* count) = 0;

  /// Whether this handler's lines start with "[time stamp] " (\p dateTime)
  /// and "[level] " (\p level). Read once when the handler is added.
  virtual void getFormat(bool* dateTime, bool* level) = 0;

protected:
  LogHandler() = default;
  LogHandler(const LogHandler&) = default;
  LogHandler& operator=(const LogHandler&) = default;
  virtual ~LogHandler();
};

} // namespace vrd

#endif // VRD_LOGHANDLER_H
