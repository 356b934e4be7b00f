//===- core/vrdx/GenerateContext.cpp - vrdx::GenerateContext --------------===//
#include "vrdx/GenerateContext.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
GenerateContext::~GenerateContext() = default;

} // namespace vrdx
