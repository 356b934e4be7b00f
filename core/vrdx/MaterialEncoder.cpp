//===- core/vrdx/MaterialEncoder.cpp - vrdx::MaterialEncoder --------------===//
#include "vrdx/MaterialEncoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
MaterialEncoder::~MaterialEncoder() = default;

} // namespace vrdx
