//===- core/naming/NameTable.h - Names with their next numbers ------------===//
#ifndef VRD_CORE_NAMING_NAMETABLE_H
#define VRD_CORE_NAMING_NAMETABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {

/// A set of names, each with a counter, that only grows (or is cleared).
/// Open addressing over a flat slot array that holds part of each name's hash:
/// inserting a new name, and growing, touch no other name's storage, so a
/// namespace of a hundred thousand names answers as fast per request as one of
/// ten thousand. A std::unordered_map chases one node per name on every
/// rehash.
class NameTable {
public:
  /// The index of \p name's entry, and whether it was inserted now (with
  /// counter 1).
  std::pair<size_t, bool> insert(const std::wstring& name);
  /// The counter of an entry; indices stay valid until clear().
  uint32_t& counter(size_t entry) { return mEntries[entry].mCounter; }
  size_t size() const { return mEntries.size(); }
  /// Forgets every name.
  void clear();

private:
  struct Entry {
    std::wstring mName;
    uint64_t mHash;
    uint32_t mCounter;
  };
  /// mEntry is the entry's index + 1; 0 marks a free slot.
  struct Slot {
    uint32_t mHashTag;
    uint32_t mEntry;
  };

  void grow();

  std::vector<Slot> mSlots; // a power of two, at most half of them used
  std::vector<Entry> mEntries;
};

} // namespace vrdx

#endif // VRD_CORE_NAMING_NAMETABLE_H
