//===- core/vrdx/MaterialTransformer.cpp - vrdx::MaterialTransformer ----===//
#include "vrdx/MaterialTransformer.h"

namespace vrdx {

MaterialTransformer::~MaterialTransformer() = default;

} // namespace vrdx
