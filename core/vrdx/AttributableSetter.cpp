//===- core/vrdx/AttributableSetter.cpp - vrdx::AttributableSetter --------===//
#include "vrdx/AttributableSetter.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
AttributableSetter::~AttributableSetter() = default;

} // namespace vrdx
