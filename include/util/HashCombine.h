//===- util/HashCombine.h - 64-bit hash mixing and combining --------------===//
//
// Written out by hand because the system defines these values: the installed
// Boost's hash_combine uses an older formula, and std::hash is unspecified.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_HASHCOMBINE_H
#define UTIL_HASHCOMBINE_H

#include <cstdint>

namespace util {

/// Scrambles the bits of \p x (unsigned 64-bit arithmetic, wrapping).
constexpr uint64_t hashMix(uint64_t x) {
  constexpr uint64_t m = 0xe9846af9b1a615dULL;
  x ^= x >> 32;
  x *= m;
  x ^= x >> 32;
  x *= m;
  x ^= x >> 28;
  return x;
}

/// Answers \p seed combined with \p value: hashMix(seed + value + 0x9e3779b9).
constexpr uint64_t hashCombine(uint64_t seed, uint64_t value) {
  return hashMix(seed + value + 0x9e3779b9ULL);
}

} // namespace util

#endif // UTIL_HASHCOMBINE_H
