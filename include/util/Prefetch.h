//===- util/Prefetch.h - Asking for the cache lines of an object ----------===//
//
// A walk over an object that is out of the cache meets its lines one after
// the other, each waiting for its miss: asking for every line first overlaps
// the misses.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_PREFETCH_H
#define UTIL_PREFETCH_H

#include <cstddef>

namespace util {

/// The cache line size of the processors the library is built for.
constexpr size_t kCacheLineSize = 64;

/// Asks for every cache line of the \p size bytes at \p object, to be read.
inline void prefetchLines(const void* object, size_t size) {
  const char* bytes = static_cast<const char*>(object);
  for (size_t offset = 0; offset < size; offset += kCacheLineSize)
    __builtin_prefetch(bytes + offset);
}

/// Asks for every cache line of the \p size bytes at \p object, to be
/// written.
inline void prefetchLinesForWrite(const void* object, size_t size) {
  const char* bytes = static_cast<const char*>(object);
  for (size_t offset = 0; offset < size; offset += kCacheLineSize)
    __builtin_prefetch(bytes + offset, 1);
}

} // namespace util

#endif // UTIL_PREFETCH_H
