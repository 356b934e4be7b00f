//===- core/vrdx/DecoderFactory.cpp - vrdx::DecoderFactory ----------------===//
#include "vrdx/DecoderFactory.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
DecoderFactory::~DecoderFactory() = default;

} // namespace vrdx
