//===- core/attributes/BuiltinAttributes.cpp - Abstract built-in bases ----===//
#include "vrdx/BuiltinAttributes.h"
#include "vrdx/BuiltinAttributesGetters.h"
#include "vrdx/BuiltinAttributesSetters.h"

namespace vrdx {

// Out of line, so the core holds the one definition of each class.
BuiltinAttributes::~BuiltinAttributes() = default;
BuiltinAttributesGetters::~BuiltinAttributesGetters() = default;
BuiltinAttributesSetters::~BuiltinAttributesSetters() = default;

} // namespace vrdx
