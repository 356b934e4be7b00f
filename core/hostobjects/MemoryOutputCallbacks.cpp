//===- core/hostobjects/MemoryOutputCallbacks.cpp - vrd::MemoryOutputCallbacks ===//
#include "vrd/MemoryOutputCallbacks.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
MemoryOutputCallbacks::~MemoryOutputCallbacks() = default;

} // namespace vrd
