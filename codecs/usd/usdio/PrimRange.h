//===- codecs/usd/usdio/PrimRange.h - Walking composed prims --------------===//
//
// A depth-first walk in namespace order from a start prim, the start first.
// The default predicate takes active, defined, loaded and non-abstract
// prims; a prim it refuses is skipped with all its descendants. Instance
// proxies (the prims below an instance) are walked only when asked for.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_PRIMRANGE_H
#define VRD_CODECS_USD_USDIO_PRIMRANGE_H

#include "codecs/usd/usdio/StagePrim.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace usdio {

struct PrimPredicate {
  bool traverseInstanceProxies = false;
  /// Active, defined, loaded and non-abstract.
  static PrimPredicate defaultPredicate() { return PrimPredicate(); }
  /// The default predicate, instance proxies included.
  static PrimPredicate withInstanceProxies() {
    PrimPredicate p;
    p.traverseInstanceProxies = true;
    return p;
  }
  bool accepts(const StagePrim& prim) const;
};

class PrimRange {
public:
  class iterator {
  public:
    const StagePrim& operator*() const { return mCurrent; }
    const StagePrim* operator->() const { return &mCurrent; }
    iterator& operator++();
    bool operator==(const iterator& o) const { return mCurrent == o.mCurrent; }
    bool operator!=(const iterator& o) const { return !(*this == o); }
    /// The next step skips the descendants of the current prim.
    void pruneChildren() { mPrune = true; }

  private:
    friend class PrimRange;
    const PrimRange* mRange = nullptr;
    StagePrim mCurrent;
    // The prims on the way down and the next child of each to look at.
    std::vector<std::pair<const ComposedPrimData*, size_t>> mStack;
    bool mPrune = false;
  };

  PrimRange(const StagePrim& start, PrimPredicate predicate = PrimPredicate::defaultPredicate())
      : mStart(start), mPredicate(predicate) {}
  iterator begin() const;
  iterator end() const { return iterator(); }

private:
  StagePrim mStart;
  PrimPredicate mPredicate;
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_PRIMRANGE_H
