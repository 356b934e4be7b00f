//===- core/hostobjects/ResolveMapBuilder.cpp - vrd::ResolveMapBuilder ----===//
#include "vrd/ResolveMapBuilder.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
ResolveMapBuilder::~ResolveMapBuilder() = default;

} // namespace vrd
