//===- util/skeleton/SkeletonFailedRT.cpp ---------------------------------===//
#include "util/skeleton/SkeletonFailedRT.h"

namespace cgal {

SkeletonFailedRT::SkeletonFailedRT(const std::string& message) : std::runtime_error(message) {}

// The key function: one vtable and typeinfo for every unit that throws it.
SkeletonFailedRT::~SkeletonFailedRT() = default;

} // namespace cgal
