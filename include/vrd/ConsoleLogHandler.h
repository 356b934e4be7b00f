//===- vrd/ConsoleLogHandler.h - Log records to the standard error stream -===//
#ifndef VRD_CONSOLELOGHANDLER_H
#define VRD_CONSOLELOGHANDLER_H

#include "vrd/Export.h"
#include "vrd/LogHandler.h"
#include "vrd/Object.h"

#include <cstddef>

namespace vrd {

/// The ready-made handler that writes each accepted record as one UTF-8 line
/// "[time stamp] [level] message" to std::clog (standard error), flushed per
/// record.
class VRD_API ConsoleLogHandler : public LogHandler, public Object {
public:
  /// Makes a console handler accepting \p levels (\p count entries). The
  /// array is not copied: it must stay valid while the handler exists
  /// (LogHandler::ALL does). The caller releases the handler with destroy()
  /// after removing it.
  static ConsoleLogHandler* create(const LogLevel* levels, size_t count);

protected:
  ConsoleLogHandler() = default;
  ~ConsoleLogHandler() override;
};

} // namespace vrd

#endif // VRD_CONSOLELOGHANDLER_H
