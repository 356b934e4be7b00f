//===- vrd/Log.h - Host functions of the logging core ---------------------===//
#ifndef VRD_LOG_H
#define VRD_LOG_H

#include "vrd/Export.h"
#include "vrd/LogHandler.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"

namespace vrd {

/// Registers \p handler: from now on it receives the records whose level is in
/// its level set and passes the global level. Adding a registered handler
/// again changes nothing. Needs no init; safe on any thread. Answers 28 for a
/// null handler or a failing set-up, 1 for any other failure, else 0.
[[nodiscard]] VRD_API Status addLogHandler(LogHandler* handler);

/// Unregisters \p handler. When it returns, no record is being delivered to
/// the handler and none will be, so the host may destroy it. Answers 28 for a
/// null or unregistered handler, 1 for any other failure, else 0.
[[nodiscard]] VRD_API Status removeLogHandler(LogHandler* handler);

/// Sets the global level: records below it reach no handler. LOG_NONE (1000)
/// silences the named levels. Any value is accepted. Answers 1 on a failure,
/// else 0.
VRD_API Status setLogLevel(LogLevel level);

/// The global level last set, or 1000 before the first setLogLevel (when no
/// global filter is active yet). \p stat, if not null, receives 0, or 1 with
/// the answer 1000 on a failure.
VRD_API LogLevel getLogLevel(Status* stat = nullptr);

/// Logs the wide NUL-terminated \p message at \p level, as a record of the
/// core. Answers 30 for a null message, 1 when a handler's output fails (for
/// example a log file that cannot be opened), else 0.
VRD_API Status log(const wchar_t* message, LogLevel level);

} // namespace vrd

#endif // VRD_LOG_H
