//===- util/skeleton/SkeletonConstants.h - Shared numbers of the kernels --===//
#ifndef UTIL_SKELETON_SKELETONCONSTANTS_H
#define UTIL_SKELETON_SKELETONCONSTANTS_H

namespace cgal {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
/// A vector this short or shorter has no direction.
constexpr double kDegenerateLength = 1e-25;
/// A skeleton vertex at this time or later never stopped moving.
constexpr double kUnboundedTime = 1.7976931348623157e308;
/// What the kernels throw for a skeleton they cannot use.
constexpr const char* kSkeletonFailed = "skeleton computation failed!";

} // namespace cgal

#endif // UTIL_SKELETON_SKELETONCONSTANTS_H
