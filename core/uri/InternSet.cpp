//===- core/uri/InternSet.cpp - One shard's stored texts ------------------===//
#include "core/uri/InternSet.h"

#include <algorithm>
#include <cstdint>

namespace vrdx {

InternSet::~InternSet() {
  if (mSlots != mInline)
    delete[] mSlots;
}

InternNode* InternSet::find(std::wstring_view text, size_t hash) const {
  const Slot tag = tagOf(hash);
  for (size_t i = home(hash);; i = (i + 1) & mask()) {
    const Slot slot = mSlots[i];
    if (slot == 0)
      return nullptr;
    if ((slot & kTagBits) != tag || slot == kTombstone)
      continue;
    InternNode* node = nodeIn(slot);
    if (node->mHash == hash && node->mText == text)
      return node;
  }
}

void InternSet::insert(InternNode* node) {
  reserveOneMore();
  size_t i = home(node->mHash);
  while (mSlots[i] != 0 && mSlots[i] != kTombstone)
    i = (i + 1) & mask();
  if (mSlots[i] == kTombstone)
    --mTombstones;
  mSlots[i] = slotOf(node);
  ++mCount;
}

void InternSet::erase(const InternNode* node) {
  const Slot wanted = slotOf(node);
  size_t i = home(node->mHash);
  while (mSlots[i] != wanted)
    i = (i + 1) & mask();
  // A probe for a later text may run through this slot: only an empty
  // neighbour lets the slot be empty again.
  if (mSlots[(i + 1) & mask()] == 0) {
    mSlots[i] = 0;
    // Tombstones now at the end of a probe run end it too.
    for (size_t j = (i - 1) & mask(); mSlots[j] == kTombstone; j = (j - 1) & mask()) {
      mSlots[j] = 0;
      --mTombstones;
    }
  } else {
    mSlots[i] = kTombstone;
    ++mTombstones;
  }
  --mCount;
}

void InternSet::reserveOneMore() {
  // At most three quarters of the slots in use, erased ones included, so
  // probes stay short and always meet an empty slot.
  const size_t oldCapacity = capacity();
  if (4 * (size_t{mCount} + mTombstones + 1) <= 3 * oldCapacity)
    return;
  uint8_t shift = kInlineShift;
  while (4 * (size_t{mCount} + 1) > 2 * (size_t{1} << (64 - shift))) // half full at most after a rebuild
    --shift;
  // The inline slots may be both the old and the new ones.
  Slot oldInline[kInlineSlots];
  Slot* old = mSlots;
  if (old == mInline) {
    std::copy(mInline, mInline + kInlineSlots, oldInline);
    old = oldInline;
  }
  Slot* slots = mInline;
  if (shift == kInlineShift)
    std::fill(mInline, mInline + kInlineSlots, Slot{0});
  else
    slots = new Slot[size_t{1} << (64 - shift)]();
  mSlots = slots;
  mShift = shift;
  mTombstones = 0;
  for (size_t k = 0; k < oldCapacity; ++k) {
    const Slot slot = old[k];
    if (slot == 0 || slot == kTombstone)
      continue;
    size_t i = home(nodeIn(slot)->mHash);
    while (mSlots[i] != 0)
      i = (i + 1) & mask();
    mSlots[i] = slot;
  }
  if (old != oldInline)
    delete[] old;
}

} // namespace vrdx
