//===- core/vrdx/MaterialDecoder.cpp - vrdx::MaterialDecoder --------------===//
#include "vrdx/MaterialDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
MaterialDecoder::~MaterialDecoder() = default;

} // namespace vrdx
