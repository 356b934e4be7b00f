//===- core/vrdx/BoundingBox.cpp - vrdx::BoundingBox ----------------------===//
#include "vrdx/BoundingBox.h"

namespace vrdx {

BoundingBox::BoundingBox(const std::vector<double>& min, const std::vector<double>& max) : mMin(min), mMax(max) {}

BoundingBox::BoundingBox(const BoundingBox& other) = default;

BoundingBox& BoundingBox::operator=(const BoundingBox& other) = default;

BoundingBox::~BoundingBox() = default;

} // namespace vrdx
