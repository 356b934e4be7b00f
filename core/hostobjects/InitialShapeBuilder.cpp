//===- core/hostobjects/InitialShapeBuilder.cpp - vrd::InitialShapeBuilder ===//
#include "vrd/InitialShapeBuilder.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
InitialShapeBuilder::~InitialShapeBuilder() = default;

} // namespace vrd
