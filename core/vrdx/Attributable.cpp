//===- core/vrdx/Attributable.cpp - vrdx::Attributable --------------------===//
#include "vrdx/Attributable.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
Attributable::~Attributable() = default;

} // namespace vrdx
