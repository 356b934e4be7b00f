//===- util/poly2d/PropertyData.cpp - One typed column of element values -===//
#include "util/poly2d/PropertyData.h"

namespace util {
namespace poly2d {

PropertyData::~PropertyData() = default;

} // namespace poly2d
} // namespace util
