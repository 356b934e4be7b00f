//===- core/vrdx/SRBDecoder.cpp - vrdx::SRBDecoder ------------------------===//
#include "vrdx/SRBDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
SRBDecoder::~SRBDecoder() = default;

} // namespace vrdx
