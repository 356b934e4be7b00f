//===- bench/support/LoadAverage.h - The machine's load beside figures ----===//
#ifndef VRD_BENCH_SUPPORT_LOADAVERAGE_H
#define VRD_BENCH_SUPPORT_LOADAVERAGE_H

#include <cstdio>

namespace vrdbench {

/// The one-minute load average, 0 where /proc does not tell it: ratios on a
/// shared machine are read against it.
inline double loadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1)
      load = 0;
    std::fclose(f);
  }
  return load;
}

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_LOADAVERAGE_H
