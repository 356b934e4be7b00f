//===- core/vrdx/TableDecoder.cpp - vrdx::TableDecoder --------------------===//
#include "vrdx/TableDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
TableDecoder::~TableDecoder() = default;

} // namespace vrdx
