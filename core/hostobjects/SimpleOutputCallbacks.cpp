//===- core/hostobjects/SimpleOutputCallbacks.cpp - vrd::SimpleOutputCallbacks ===//
#include "vrd/SimpleOutputCallbacks.h"

namespace vrd {

// Key function: core encoders cast the host's callbacks to this class, so
// its type_info must be the one of the core.
SimpleOutputCallbacks::~SimpleOutputCallbacks() = default;

Status SimpleOutputCallbacks::logStats(uint64_t /*handle*/, const uint64_t* /*isIndices*/, size_t /*isIndicesCount*/,
                                       ContentType /*contentType*/, const AttributeMap* /*stats*/) {
  return STATUS_OK;
}

} // namespace vrd
