//===- core/vrdx/Extension.cpp - vrdx::Extension --------------------------===//
#include "vrdx/Extension.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
Extension::~Extension() = default;

} // namespace vrdx
