//===- core/vrdx/TextureDecoder.cpp - vrdx::TextureDecoder ----------------===//
#include "vrdx/TextureDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
TextureDecoder::~TextureDecoder() = default;

} // namespace vrdx
