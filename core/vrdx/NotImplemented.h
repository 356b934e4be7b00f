//===- core/vrdx/NotImplemented.h - Stand-in for missing services ---------===//
#ifndef VRD_CORE_VRDX_NOTIMPLEMENTED_H
#define VRD_CORE_VRDX_NOTIMPLEMENTED_H

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <string>

namespace vrdx {

/// Throws StatusException 1 "Unspecified error. not implemented: <what>".
[[noreturn]] inline void throwNotImplemented(const std::string& what) {
  throw StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: " + what);
}

} // namespace vrdx

#endif // VRD_CORE_VRDX_NOTIMPLEMENTED_H
