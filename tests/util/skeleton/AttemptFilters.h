//===- tests/util/skeleton/AttemptFilters.h - Forcing a kernel attempt ----===//
#ifndef TESTS_UTIL_SKELETON_ATTEMPTFILTERS_H
#define TESTS_UTIL_SKELETON_ATTEMPTFILTERS_H

#include "util/skeleton/SkeletonSeams.h"

namespace skeleton_attempts {

inline bool rejectFirstAttempt(int attempt) {
  return attempt != 1;
}

inline bool rejectSecondAttempt(int attempt) {
  return attempt == 1;
}

/// Installs an attempt filter for the kernels while it lives.
struct AttemptFilterGuard {
  explicit AttemptFilterGuard(cgal::seams::AttemptFilter filter) { cgal::seams::setAttemptFilter(filter); }
  ~AttemptFilterGuard() { cgal::seams::setAttemptFilter(nullptr); }
  AttemptFilterGuard(const AttemptFilterGuard&) = delete;
  AttemptFilterGuard& operator=(const AttemptFilterGuard&) = delete;
};

/// The kernels take only first attempts.
struct FirstAttemptsOnly : AttemptFilterGuard {
  FirstAttemptsOnly() : AttemptFilterGuard(rejectSecondAttempt) {}
};

/// The kernels reject every first attempt's skeleton.
struct SecondAttemptsOnly : AttemptFilterGuard {
  SecondAttemptsOnly() : AttemptFilterGuard(rejectFirstAttempt) {}
};

} // namespace skeleton_attempts

#endif // TESTS_UTIL_SKELETON_ATTEMPTFILTERS_H
