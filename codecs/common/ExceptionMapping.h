//===- codecs/common/ExceptionMapping.h - Caught exceptions as statuses ---===//
#ifndef VRD_CODECS_COMMON_EXCEPTIONMAPPING_H
#define VRD_CODECS_COMMON_EXCEPTIONMAPPING_H

#include "vrd/Status.h"

#include <cstddef>
#include <string>

namespace vrd {
class Callbacks;
}

namespace common {

/// Maps the exception being handled to a status and a message, logging it at
/// error level under \p context (the failed operation, e.g.
/// "OBJEncoder::encode"): util::RuntimeErrorST 1, vrdx::StatusException its
/// own status, std::bad_alloc 2 (silently, \p message untouched), any other
/// exception 1. \p status and \p message may be null. Call only inside a
/// catch block: it rethrows the current exception to tell its type.
vrd::Status handleException(const char* context, vrd::Status* status = nullptr, std::wstring* message = nullptr);

/// handleException, then the host's generateError with \p initialShapeIndex,
/// the status and the message. Call only inside a catch block.
void reportEncodeException(const char* context, size_t initialShapeIndex, vrd::Callbacks& callbacks);

} // namespace common

#endif // VRD_CODECS_COMMON_EXCEPTIONMAPPING_H
