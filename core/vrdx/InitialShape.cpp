//===- core/vrdx/InitialShape.cpp - vrdx::InitialShape --------------------===//
#include "vrdx/InitialShape.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
InitialShape::~InitialShape() = default;

} // namespace vrdx
