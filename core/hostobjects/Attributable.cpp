//===- core/hostobjects/Attributable.cpp - vrd::Attributable --------------===//
#include "vrd/Attributable.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
Attributable::~Attributable() = default;

} // namespace vrd
