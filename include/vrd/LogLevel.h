//===- vrd/LogLevel.h - Severity of a log record --------------------------===//
#ifndef VRD_LOGLEVEL_H
#define VRD_LOGLEVEL_H

#include <cstdint>

namespace vrd {

/// Severity of a log record, and the global threshold set with setLogLevel.
/// A record passes the global threshold when its value is greater than or
/// equal to it, so LOG_NONE lets no record of the named levels through. Any
/// other 32-bit value is accepted and written as its decimal number.
enum LogLevel : int32_t {
  LOG_TRACE = 0,
  LOG_DEBUG = 1,
  LOG_INFO = 2,
  LOG_WARNING = 3,
  LOG_ERROR = 4,
  LOG_FATAL = 5,
  LOG_NONE = 1000,
};

} // namespace vrd

#endif // VRD_LOGLEVEL_H
