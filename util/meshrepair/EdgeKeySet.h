//===- util/meshrepair/EdgeKeySet.h - A flat hash set of edge keys --------===//
#ifndef UTIL_MESHREPAIR_EDGEKEYSET_H
#define UTIL_MESHREPAIR_EDGEKEYSET_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace util {

/// A set of undirected edge keys in one open-addressing table with linear
/// probing: no allocation per key. 0 marks a free slot and ~0 a removed key,
/// so neither can be stored (0 is the edge collapse's mark of a dead edge,
/// ~0 would join two vertices beyond any mesh). Removed marks are dropped by
/// a rebuild once live and removed slots fill three quarters of the table.
class EdgeKeySet {
public:
  /// Room for \p count keys before the table first grows.
  explicit EdgeKeySet(size_t count) { resize(count); }

  size_t size() const { return mLive; }

  bool contains(uint64_t key) const {
    for (size_t i = slotOf(key);; i = (i + 1) & mMask) {
      if (mSlots[i] == key)
        return true;
      if (mSlots[i] == kFree)
        return false;
    }
  }
  void insert(uint64_t key) {
    size_t target = kNone;
    size_t i = slotOf(key);
    for (; mSlots[i] != kFree; i = (i + 1) & mMask) {
      if (mSlots[i] == key)
        return;
      if (mSlots[i] == kRemoved && target == kNone)
        target = i;
    }
    if (target == kNone) {
      target = i;
      ++mUsed;
    }
    mSlots[target] = key;
    ++mLive;
    if (4 * mUsed > 3 * mSlots.size())
      rebuild();
  }
  void erase(uint64_t key) {
    for (size_t i = slotOf(key); mSlots[i] != kFree; i = (i + 1) & mMask)
      if (mSlots[i] == key) {
        mSlots[i] = kRemoved;
        --mLive;
        return;
      }
  }

private:
  static constexpr uint64_t kFree = 0;
  static constexpr uint64_t kRemoved = ~uint64_t(0);
  static constexpr size_t kNone = ~size_t(0);

  size_t slotOf(uint64_t key) const { return size_t((key * 0x9e3779b97f4a7c15ull) >> mShift); }
  void resize(size_t count) {
    size_t n = 16;
    mShift = 60;
    while (n < 2 * count) {
      n *= 2;
      --mShift;
    }
    mSlots.assign(n, kFree);
    mMask = n - 1;
    mUsed = 0;
    mLive = 0;
  }
  // Drops the removed marks (and grows when half the slots are live).
  void rebuild() {
    std::vector<uint64_t> old;
    old.swap(mSlots);
    resize(mLive);
    for (uint64_t key : old)
      if (key != kFree && key != kRemoved)
        insert(key);
  }

  std::vector<uint64_t> mSlots;
  size_t mMask = 0;
  unsigned mShift = 60;
  size_t mUsed = 0; ///< live and removed slots
  size_t mLive = 0;
};

} // namespace util

#endif // UTIL_MESHREPAIR_EDGEKEYSET_H
