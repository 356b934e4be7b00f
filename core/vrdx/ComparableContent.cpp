//===- core/vrdx/ComparableContent.cpp - vrdx::ComparableContent ----------===//
#include "vrdx/ComparableContent.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
ComparableContent::~ComparableContent() = default;

} // namespace vrdx
