//===- codecs/usd/usdio/PrimRange.cpp - Walking composed prims ------------===//
#include "codecs/usd/usdio/PrimRange.h"

namespace usdio {

// Walks composed prims depth first, with a stack holding each prim on the way down and the index
// of its next child. The predicate is asked before a prim is pushed, so a refused prim hides its
// whole subtree, and a refused start gives an empty range. The end is an iterator whose current
// prim is a default one. Iterators point back at their range for the predicate, so the range has
// to outlive them.
bool PrimPredicate::accepts(const StagePrim& prim) const {
  if (!prim.isValid() || !prim.isActive() || !prim.isDefined() || prim.isAbstract())
    return false;
  return traverseInstanceProxies || !prim.isInstanceProxy();
}

PrimRange::iterator PrimRange::begin() const {
  iterator it;
  it.mRange = this;
  if (mPredicate.accepts(mStart)) {
    it.mCurrent = mStart;
    it.mStack.push_back({mStart.data(), 0});
  }
  return it;
}

PrimRange::iterator& PrimRange::iterator::operator++() {
  // Moving the child index to the end makes the loop pop this prim at once and go on with its next
  // sibling. The flag holds for one step only.
  if (mPrune && !mStack.empty())
    mStack.back().second = mStack.back().first->children.size();
  mPrune = false;
  const Stage* stage = mCurrent.getStage();
  while (!mStack.empty()) {
    auto& [data, next] = mStack.back();
    if (next >= data->children.size()) {
      mStack.pop_back();
      continue;
    }
    const ComposedPrimData* child = data->children[next++].get();
    const StagePrim prim(stage, child);
    if (!mRange->mPredicate.accepts(prim))
      continue;
    mStack.push_back({child, 0});
    mCurrent = prim;
    return *this;
  }
  mCurrent = StagePrim();
  return *this;
}

} // namespace usdio
