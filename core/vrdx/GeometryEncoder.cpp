//===- core/vrdx/GeometryEncoder.cpp - vrdx::GeometryEncoder --------------===//
#include "vrdx/GeometryEncoder.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
GeometryEncoder::~GeometryEncoder() = default;

} // namespace vrdx
