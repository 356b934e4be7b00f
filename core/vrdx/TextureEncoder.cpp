//===- core/vrdx/TextureEncoder.cpp - vrdx::TextureEncoder ----------------===//
#include "vrdx/TextureEncoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
TextureEncoder::~TextureEncoder() = default;

} // namespace vrdx
