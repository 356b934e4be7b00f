//===- core/vrdx/ResolveMap.cpp - vrdx::ResolveMap ------------------------===//
#include "vrdx/ResolveMap.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
ResolveMap::~ResolveMap() = default;

} // namespace vrdx
