//===- bench/support/WarmHeap.h - Timed iterations on mapped memory -------===//
//
// glibc hands blocks above its mapping threshold (at most 32 MiB) straight
// back to the kernel on free, so every iteration of a benchmark on meshes of
// a million faces pays first-touch page faults for its large arrays again;
// on this virtual machine they cost more than the work itself. Including
// this header keeps every freed block in the heap for the whole program, so
// iterations after the first run on memory already mapped, for the code
// under test and its peer alike.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_SUPPORT_WARMHEAP_H
#define VRD_BENCH_SUPPORT_WARMHEAP_H

#include <malloc.h>

namespace vrdbench {

inline const bool kWarmHeap = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  return true;
}();

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_WARMHEAP_H
