//===- util/skeleton/SkeletonSeams.h - Test seams of the skeleton code ----===//
#ifndef UTIL_SKELETON_SKELETONSEAMS_H
#define UTIL_SKELETON_SKELETONSEAMS_H

#include <cstdint>

namespace cgal::seams {

/// How many straight skeletons the kernels and the toolbox have asked CGAL
/// for, since the process started.
uint64_t skeletonBuildCount();
void countSkeletonBuild();

/// Answers false to make the offset and roof kernels reject the skeleton of
/// attempt 1 or 2 before its checks; null (the default) accepts every
/// attempt.
using AttemptFilter = bool (*)(int attempt);
void setAttemptFilter(AttemptFilter filter);
bool acceptAttempt(int attempt);

} // namespace cgal::seams

#endif // UTIL_SKELETON_SKELETONSEAMS_H
