//===- core/vrdx/ResolveMapProvider.cpp - vrdx::ResolveMapProvider --------===//
#include "vrdx/ResolveMapProvider.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
ResolveMapProvider::~ResolveMapProvider() = default;

} // namespace vrdx
