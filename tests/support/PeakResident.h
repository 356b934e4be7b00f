//===- support/PeakResident.h - The process's peak resident size ----------===//
#ifndef VRD_TESTS_SUPPORT_PEAKRESIDENT_H
#define VRD_TESTS_SUPPORT_PEAKRESIDENT_H

#include <sys/resource.h>

namespace vrdtest {

/// The peak resident size of the process so far, in KiB. A process-wide
/// figure: tests that watch it run in their own executable, without the
/// sanitizers.
inline long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_PEAKRESIDENT_H
