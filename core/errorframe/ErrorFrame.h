//===- core/errorframe/ErrorFrame.h - Exceptions to statuses at the host API ===//
//
// Every host entry point catches everything and answers through one of these
// frames, called from inside the catch-all handler:
//
//   try { ...; return STATUS_OK; }
//   catch (...) { return statusFromCurrentException("vrd::foo", nullptr); }
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ERRORFRAME_ERRORFRAME_H
#define VRD_CORE_ERRORFRAME_ERRORFRAME_H

#include "vrd/Status.h"

#include <string>

namespace vrd {

/// "<context> failed, exception caught: '<what>'", or with a null \p what
/// "<context> failed, unknown exception caught.".
std::string formatExceptionMessage(const char* context, const char* what);

/// Rethrows the exception being handled and turns it into a status:
/// util::RuntimeErrorST 1, vrdx::StatusException its status, std::bad_alloc
/// 2, any other exception 1. Logs the message (and the stack trace or the
/// status line) at error level, except for std::bad_alloc. \p context is the
/// qualified name of the entry point, used verbatim. Stores the status
/// through \p stat and the message through \p message when they are not null
/// (the message is left as it was for std::bad_alloc). Answers the status.
/// Must be called inside a catch handler; never throws.
Status statusAndMessageFromCurrentException(const char* context, Status* stat, std::wstring* message) noexcept;

/// The same frame without the message out-parameter.
Status statusFromCurrentException(const char* context, Status* stat) noexcept;

} // namespace vrd

#endif // VRD_CORE_ERRORFRAME_ERRORFRAME_H
