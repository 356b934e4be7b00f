//===- tests/codecs/gltf/CountingOperatorNew.h - Bytes handed out by new ---===//
//
// Replaces the global operator new of the one program that includes it (in
// one file) with one that counts the bytes it hands out. Such programs run
// without sanitizers, which replace operator new themselves.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_GLTF_COUNTINGOPERATORNEW_H
#define VRD_TESTS_CODECS_GLTF_COUNTINGOPERATORNEW_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace gltftest {
/// Every byte operator new handed out so far.
inline std::atomic<size_t> allocatedBytes{0};
} // namespace gltftest

void* operator new(size_t size) {
  gltftest::allocatedBytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

#endif // VRD_TESTS_CODECS_GLTF_COUNTINGOPERATORNEW_H
