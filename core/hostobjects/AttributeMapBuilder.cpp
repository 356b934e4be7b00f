//===- core/hostobjects/AttributeMapBuilder.cpp - vrd::AttributeMapBuilder ===//
#include "vrd/AttributeMapBuilder.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
AttributeMapBuilder::~AttributeMapBuilder() = default;

} // namespace vrd
