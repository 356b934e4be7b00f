//===- core/hostobjects/InitialShape.cpp - vrd::InitialShape --------------===//
#include "vrd/InitialShape.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
InitialShape::~InitialShape() = default;

} // namespace vrd
