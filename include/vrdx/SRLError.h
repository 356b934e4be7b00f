//===- vrdx/SRLError.h - A rule error record ------------------------------===//
#ifndef VRDX_SRLERROR_H
#define VRDX_SRLERROR_H

#include "vrd/Callbacks.h"

#include <cstdint>
#include <string>

namespace vrdx {

/// An error, warning or info that a rule produced while a shape was derived.
/// Records are shared (std::shared_ptr) between the shape tree and the
/// encoders and never change once made.
struct SRLError {
  vrd::SRLErrorLevel level = vrd::SRLERROR_ERROR;
  /// The compiled rule method in which it arose; -1 when none.
  int32_t methodId = -1;
  /// The program counter inside that method; -1 when none.
  int32_t pc = -1;
  std::wstring message;
};

} // namespace vrdx

#endif // VRDX_SRLERROR_H
