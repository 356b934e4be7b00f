//===- core/logging/LogCore.h - The process-wide logging core -------------===//
//
// The one entry to Boost.Log: everything else logs through vrdx::LogFormatter
// or these functions, and no other file includes Boost.Log.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_LOGGING_LOGCORE_H
#define VRD_CORE_LOGGING_LOGCORE_H

#include "vrd/LogHandler.h"
#include "vrd/LogLevel.h"

#include <string>

namespace LogImpl {

/// Emits one record at \p level to every handler that accepts it. Creates
/// the process-wide logger on first use. Throws what a handler's output
/// throws (Boost.Log's filesystem_error "Failed to open file for writing").
void log(const std::wstring& message, vrd::LogLevel level);

/// Whether a record at \p level could reach any handler now: false only when
/// the global level or every registered handler's level set refuses it. Lets
/// callers skip rendering; a race with addLogHandler may deliver or drop a
/// concurrent record either way.
bool isLevelWanted(vrd::LogLevel level);

/// Installs \p level as the global filter (record level >= level) and stores
/// it for getLogLevel.
void setLogLevel(vrd::LogLevel level);

/// The stored global level; 1000 before the first setLogLevel.
vrd::LogLevel getLogLevel();

/// Registers \p handler (not null) with one sink chosen by its dynamic type;
/// a registered handler is left alone. Throws when the sink cannot be made.
void addLogHandler(vrd::LogHandler* handler);

/// Unregisters \p handler and waits for records in flight to it; throws
/// std::runtime_error "could not find handler to remove" when it is not
/// registered.
void removeLogHandler(vrd::LogHandler* handler);

} // namespace LogImpl

#endif // VRD_CORE_LOGGING_LOGCORE_H
