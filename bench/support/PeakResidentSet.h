//===- bench/support/PeakResidentSet.h - Memory figures of a benchmark ----===//
#ifndef VRD_BENCH_SUPPORT_PEAKRESIDENTSET_H
#define VRD_BENCH_SUPPORT_PEAKRESIDENTSET_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>

namespace vrdbench {

/// Reads a "Vm...:  N kB" line of /proc/self/status, in MiB.
inline double statusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, std::strlen(key), key) == 0)
      return std::strtod(line.c_str() + std::strlen(key), nullptr) / 1024.0;
  return 0.0;
}

/// Resets the kernel's peak resident set to the current one (Linux 4.0+), so
/// each benchmark reports its own peak; free heap pages of the benchmark
/// before are handed back first. report() sets the counters peakMB (the
/// process's peak) and extraMB (the peak above the resident set at the
/// start).
class PeakResidentSet {
public:
  PeakResidentSet() {
    malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);
      std::fclose(f);
    }
    mStart = statusMiB("VmRSS:");
  }
  void report(benchmark::State& state) const {
    const double peak = statusMiB("VmHWM:");
    state.counters["peakMB"] = peak;
    state.counters["extraMB"] = peak - mStart;
  }

private:
  double mStart = 0.0;
};

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_PEAKRESIDENTSET_H
