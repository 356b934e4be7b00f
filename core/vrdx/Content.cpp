//===- core/vrdx/Content.cpp - vrdx::Content ------------------------------===//
#include "vrdx/Content.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
Content::~Content() = default;

} // namespace vrdx
