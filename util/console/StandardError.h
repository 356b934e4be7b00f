//===- util/console/StandardError.h - Lines the system writes to stderr ---===//
#ifndef VRD_UTIL_CONSOLE_STANDARDERROR_H
#define VRD_UTIL_CONSOLE_STANDARDERROR_H

#include <functional>
#include <string_view>

namespace util {

/// Receives one diagnostic line, without its line end.
using StandardErrorWriter = std::function<void(std::string_view line)>;

/// Writes \p line and a line end to the standard error stream in a single
/// write, so lines from several threads never interleave. Goes to the writer
/// set with setStandardErrorWriter instead when one is set. Never throws.
void writeStandardErrorLine(std::string_view line) noexcept;

/// Redirects the lines of writeStandardErrorLine to \p writer (an empty
/// function restores the standard error stream) and answers the previous
/// writer. For tests that capture the lines.
StandardErrorWriter setStandardErrorWriter(StandardErrorWriter writer);

} // namespace util

#endif // VRD_UTIL_CONSOLE_STANDARDERROR_H
