//===- util/skeleton/SkeletonFailedRT.h - A skeleton that cannot be used --===//
#ifndef UTIL_SKELETON_SKELETONFAILEDRT_H
#define UTIL_SKELETON_SKELETONFAILEDRT_H

#include <stdexcept>
#include <string>

namespace cgal {

/// Thrown by the roof kernel when CGAL's skeleton of a footprint cannot be
/// used ("skeleton computation failed!").
class SkeletonFailedRT : public std::runtime_error {
public:
  explicit SkeletonFailedRT(const std::string& message);
  SkeletonFailedRT(const SkeletonFailedRT&) = default;
  SkeletonFailedRT& operator=(const SkeletonFailedRT&) = default;
  ~SkeletonFailedRT() override;
};

} // namespace cgal

#endif // UTIL_SKELETON_SKELETONFAILEDRT_H
