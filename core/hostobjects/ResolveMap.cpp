//===- core/hostobjects/ResolveMap.cpp - vrd::ResolveMap ------------------===//
#include "vrd/ResolveMap.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
ResolveMap::~ResolveMap() = default;

} // namespace vrd
