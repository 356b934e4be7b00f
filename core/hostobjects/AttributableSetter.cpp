//===- core/hostobjects/AttributableSetter.cpp - vrd::AttributableSetter --===//
#include "vrd/AttributableSetter.h"

namespace vrd {

// Key function: the one vtable and type_info live in the core.
AttributableSetter::~AttributableSetter() = default;

} // namespace vrd
