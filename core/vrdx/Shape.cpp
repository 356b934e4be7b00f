//===- core/vrdx/Shape.cpp - vrdx::Shape ----------------------------------===//
#include "vrdx/Shape.h"

namespace vrdx {

Shape::~Shape() = default;

} // namespace vrdx
