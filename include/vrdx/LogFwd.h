//===- vrdx/LogFwd.h - A log record with its level fixed at compile time --===//
#ifndef VRDX_LOGFWD_H
#define VRDX_LOGFWD_H

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"

#include <exception>
#include <string>

namespace vrdx {

/// A LogFormatter at the level \p Level, used as a temporary that is built,
/// fed and emitted in one statement:
///   vrdx::LogFwd<1, 4, vrdx::LogFormatter>("Cannot open '%s'") % name;
/// \p Version is the version of this forwarding interface; 1 is the only one.
/// Compiled into its users: it calls nothing but LogFormatter's exported
/// members.
template <int Version, int Level, typename Formatter> class LogFwd : public Formatter {
  static_assert(Version == 1, "LogFwd: only interface version 1 exists");

public:
  /// The same as Formatter(Level, format, null prefix).
  explicit LogFwd(const char* format)
      : Formatter(static_cast<vrd::LogLevel>(Level), format, static_cast<const char*>(nullptr)) {}

  /// The same as Formatter(Level, text, e): "%1%" fed with text + e.what().
  LogFwd(const std::string& text, const std::exception& e) : Formatter(static_cast<vrd::LogLevel>(Level), text, e) {}

  /// Feeds one value to the next placeholder (see LogFormatter::operator%).
  template <typename T> LogFwd& operator%(const T& value) {
    Formatter::operator%(value);
    return *this;
  }
};

} // namespace vrdx

#endif // VRDX_LOGFWD_H
