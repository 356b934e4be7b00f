//===- core/encodeprep/AddressTable.h - Values by an object's address -----===//
//
// A batch of adds looks up what it learnt of a shape's geometry on every add,
// and shapes repeat a few geometries many times. A chained hash map walks a
// bucket and a node or two and divides by its prime bucket count; this table
// finds a key in one flat slot array, most often in the first slot it reads.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ENCODEPREP_ADDRESSTABLE_H
#define VRD_CORE_ENCODEPREP_ADDRESSTABLE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace vrdx {

/// One Value per Key address, null included. Values never move while held:
/// pointers to them stay valid until clear.
template <typename Key, typename Value> class AddressTable {
public:
  /// The value held for \p key, or null.
  Value* find(const Key* key) const {
    if (key == nullptr)
      return mNullKeyValue;
    if (mSlots.empty())
      return nullptr;
    for (size_t i = slotOf(key);; i = (i + 1) & (mSlots.size() - 1)) {
      const Slot& slot = mSlots[i];
      if (slot.mKey == key)
        return slot.mValue;
      if (slot.mKey == nullptr)
        return nullptr;
    }
  }

  /// Holds \p value for \p key, in place of the value held before.
  Value& assign(const Key* key, Value value) {
    if (Value* held = find(key)) {
      *held = std::move(value);
      return *held;
    }
    // At most half the slots in use, so a probe soon meets an empty one.
    if (2 * (mValues.size() + 1) > mSlots.size())
      grow();
    mValues.push_back(std::move(value));
    Value* stored = &mValues.back();
    if (key == nullptr)
      mNullKeyValue = stored;
    else
      place(key, stored);
    return *stored;
  }

  /// Drops every value; the slots keep their room for the next batch.
  void clear() {
    mValues.clear();
    mSlots.assign(mSlots.size(), Slot());
    mNullKeyValue = nullptr;
  }

  size_t size() const { return mValues.size(); }

private:
  struct Slot {
    const Key* mKey = nullptr;
    Value* mValue = nullptr;
  };

  /// Fibonacci hashing: the high bits of the address times 2^64/phi, which
  /// spread addresses that differ only in their low or aligned bits.
  size_t slotOf(const Key* key) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) * UINT64_C(0x9E3779B97F4A7C15)) >> mShift);
  }

  void place(const Key* key, Value* value) {
    size_t i = slotOf(key);
    while (mSlots[i].mKey != nullptr)
      i = (i + 1) & (mSlots.size() - 1);
    mSlots[i] = Slot{key, value};
  }

  void grow() {
    std::vector<Slot> old = std::move(mSlots);
    const size_t size = old.empty() ? 16 : 2 * old.size();
    mSlots.assign(size, Slot());
    mShift = 64;
    for (size_t s = size; s > 1; s >>= 1)
      --mShift;
    for (const Slot& slot : old)
      if (slot.mKey != nullptr)
        place(slot.mKey, slot.mValue);
  }

  std::deque<Value> mValues;
  /// A power of two in size, or empty.
  std::vector<Slot> mSlots;
  unsigned mShift = 64;
  Value* mNullKeyValue = nullptr;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_ADDRESSTABLE_H
