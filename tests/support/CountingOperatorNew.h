//===- support/CountingOperatorNew.h - Watching what operator new hands out ===//
//
// Replaces the global operator new of the one test program that includes it
// (in one file) with malloc and free, telling the observer a test installs
// the size of every block. Such programs run without sanitizers, which
// replace operator new themselves (label them no-asan).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_COUNTINGOPERATORNEW_H
#define VRD_TESTS_SUPPORT_COUNTINGOPERATORNEW_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace vrdtest {
using AllocationObserver = void (*)(std::size_t size);
/// Called with each block's size while set; null: nothing watches.
inline std::atomic<AllocationObserver> allocationObserver{nullptr};

/// Installs \p observer for the scope's lifetime.
class ScopedAllocationObserver {
public:
  explicit ScopedAllocationObserver(AllocationObserver observer) { allocationObserver = observer; }
  ~ScopedAllocationObserver() { allocationObserver = nullptr; }
  ScopedAllocationObserver(const ScopedAllocationObserver&) = delete;
  ScopedAllocationObserver& operator=(const ScopedAllocationObserver&) = delete;
};
} // namespace vrdtest

void* operator new(std::size_t size) {
  if (vrdtest::AllocationObserver observer = vrdtest::allocationObserver.load(std::memory_order_relaxed))
    observer(size);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

#endif // VRD_TESTS_SUPPORT_COUNTINGOPERATORNEW_H
