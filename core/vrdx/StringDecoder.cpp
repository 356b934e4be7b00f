//===- core/vrdx/StringDecoder.cpp - vrdx::StringDecoder ------------------===//
#include "vrdx/StringDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
StringDecoder::~StringDecoder() = default;

} // namespace vrdx
