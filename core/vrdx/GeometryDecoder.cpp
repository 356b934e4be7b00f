//===- core/vrdx/GeometryDecoder.cpp - vrdx::GeometryDecoder --------------===//
#include "vrdx/GeometryDecoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
GeometryDecoder::~GeometryDecoder() = default;

} // namespace vrdx
