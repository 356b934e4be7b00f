//===- core/hostobjects/AttributeMap.cpp - vrd::AttributeMap --------------===//
#include "vrd/AttributeMap.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
AttributeMap::~AttributeMap() = default;

} // namespace vrd
