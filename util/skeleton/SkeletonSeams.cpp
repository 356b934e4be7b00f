//===- util/skeleton/SkeletonSeams.cpp ------------------------------------===//
#include "util/skeleton/SkeletonSeams.h"

#include <atomic>

namespace cgal::seams {

namespace {
// Keeps two independent process-wide atomics behind free functions: a running count of skeleton
// builds, and an optional callback that can veto an attempt.
std::atomic<uint64_t> gSkeletonBuilds{0};
std::atomic<AttemptFilter> gAttemptFilter{nullptr};
} // namespace

uint64_t skeletonBuildCount() {
  return gSkeletonBuilds.load(std::memory_order_relaxed);
}

void countSkeletonBuild() {
  gSkeletonBuilds.fetch_add(1, std::memory_order_relaxed);
}

void setAttemptFilter(AttemptFilter filter) {
  gAttemptFilter.store(filter);
}

bool acceptAttempt(int attempt) {
  // One load serves both the null test and the call, so a concurrent setAttemptFilter(nullptr)
  // cannot slip in between.
  const AttemptFilter filter = gAttemptFilter.load();
  return filter == nullptr || filter(attempt);
}

} // namespace cgal::seams
