//===- core/vrdx/Decoder.cpp - vrdx::Decoder ------------------------------===//
#include "vrdx/Decoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
Decoder::~Decoder() = default;

} // namespace vrdx
