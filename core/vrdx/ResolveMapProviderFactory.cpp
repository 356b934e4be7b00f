//===- core/vrdx/ResolveMapProviderFactory.cpp - vrdx::ResolveMapProviderFactory ---===//
#include "vrdx/ResolveMapProviderFactory.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
ResolveMapProviderFactory::~ResolveMapProviderFactory() = default;

} // namespace vrdx
