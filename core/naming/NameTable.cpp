//===- core/naming/NameTable.cpp - Names with their next numbers ----------===//
#include "core/naming/NameTable.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace vrdx {

namespace {

uint32_t hashTag(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 32);
}

} // namespace

std::pair<size_t, bool> NameTable::insert(const std::wstring& name) {
  if ((mEntries.size() + 1) * 2 > mSlots.size())
    grow();
  const uint64_t hash = std::hash<std::wstring>{}(name);
  const uint32_t tag = hashTag(hash);
  const size_t mask = mSlots.size() - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    Slot& slot = mSlots[i];
    if (slot.mEntry == 0) {
      if (mEntries.size() >= std::numeric_limits<uint32_t>::max())
        throw std::length_error("too many names in one namespace");
      mEntries.push_back(Entry{name, hash, 1u});
      slot = Slot{tag, static_cast<uint32_t>(mEntries.size())};
      return {mEntries.size() - 1, true};
    }
    if (slot.mHashTag == tag && mEntries[slot.mEntry - 1].mName == name)
      return {slot.mEntry - 1, false};
  }
}

void NameTable::grow() {
  std::vector<Slot> slots(std::max<size_t>(16, mSlots.size() * 2), Slot{0, 0});
  const size_t mask = slots.size() - 1;
  // Entries are read in order and their stored hashes used, so growing never
  // touches the names themselves.
  for (size_t e = 0; e < mEntries.size(); ++e) {
    size_t i = static_cast<size_t>(mEntries[e].mHash) & mask;
    while (slots[i].mEntry != 0)
      i = (i + 1) & mask;
    slots[i] = Slot{hashTag(mEntries[e].mHash), static_cast<uint32_t>(e + 1)};
  }
  mSlots.swap(slots);
}

void NameTable::clear() {
  mEntries.clear();
  std::fill(mSlots.begin(), mSlots.end(), Slot{0, 0});
}

} // namespace vrdx
