//===- core/vrdx/EncoderFactory.cpp - vrdx::EncoderFactory ----------------===//
#include "vrdx/EncoderFactory.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
EncoderFactory::~EncoderFactory() = default;

} // namespace vrdx
