//===- core/vrdx/CTString.cpp - vrdx::CTString ----------------------------===//
#include "vrdx/CTString.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
CTString::~CTString() = default;

} // namespace vrdx
