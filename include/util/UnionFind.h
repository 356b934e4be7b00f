//===- util/UnionFind.h - Disjoint sets of indices -------------------------===//
#ifndef UTIL_UNIONFIND_H
#define UTIL_UNIONFIND_H

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace util {

/// Disjoint sets over 0 .. n - 1. The root of a set is always its smallest
/// member, so a walk in index order meets every set first at its root.
class UnionFind {
public:
  explicit UnionFind(size_t n) : mParent(n) { std::iota(mParent.begin(), mParent.end(), 0u); }

  uint32_t find(uint32_t i) {
    while (mParent[i] != i) {
      mParent[i] = mParent[mParent[i]];
      i = mParent[i];
    }
    return i;
  }
  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a != b)
      mParent[std::max(a, b)] = std::min(a, b);
  }

private:
  std::vector<uint32_t> mParent;
};

} // namespace util

#endif // UTIL_UNIONFIND_H
