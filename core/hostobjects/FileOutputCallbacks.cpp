//===- core/hostobjects/FileOutputCallbacks.cpp - vrd::FileOutputCallbacks ===//
#include "vrd/FileOutputCallbacks.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
FileOutputCallbacks::~FileOutputCallbacks() = default;

} // namespace vrd
