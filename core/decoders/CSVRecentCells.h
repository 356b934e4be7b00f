//===- core/decoders/CSVRecentCells.h - Recent cells shared ---------------===//
#ifndef VRD_CORE_DECODERS_CSVRECENTCELLS_H
#define VRD_CORE_DECODERS_CSVRECENTCELLS_H

#include "core/decoders/ByteWords.h"
#include "core/decoders/CSVColumnRepeats.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>
#include <type_traits>
#include <vector>

namespace vrdx::csv {

// libstdc++ keeps up to 3 wide characters inside the string object: such
// cells cost no allocation, and sharing them saves nothing.
constexpr std::size_t kInlineLength = 3;

// Remembers recent cell texts by a hash of their characters, so that equal
// cells share one string: tables repeat values a lot, and each string saved
// is an allocation and a release saved. Direct-mapped: a colliding text
// replaces the older one, so the memory and the cost per cell stay fixed.
// Each entry keeps where its characters were last seen, which must outlive
// the cache.
template <typename CharT> class RecentCells {
public:
  // Longer cells are rarely repeated and are not remembered.
  static constexpr std::size_t kLongest = 1024;

  // Room for about \p cellBound cells, so that a small table does not pay
  // for the table of a large one.
  explicit RecentCells(std::size_t cellBound) {
    std::size_t slots = kMinSlots;
    while (slots < kMaxSlots && slots < cellBound)
      slots *= 2;
    mSlots.assign(slots, Slot{nullptr, nullptr, 0, 0});
  }

  // Whether the characters a cell is made of stay in place while cells are
  // made, or are overwritten (a quoted cell's buffer).
  enum class Source { kStays, kOverwritten };

  // The remembered string of the characters [first, last), a cell of
  // \p column, or the one that \p make answers, then remembered. A wide cell
  // made from characters that are overwritten is remembered by the characters
  // of its own string. Forced inline like the cell makers that call it once
  // a cell.
  template <typename Make>
  [[gnu::always_inline]] const std::wstring* findOrMake(const CharT* first, const CharT* last, std::size_t column,
                                                        Source source, const Make& make) {
    if (static_cast<std::size_t>(last - first) <= kInlineLength || !mColumns.worthLookingUp(column))
      return make();
    Slot* slot = nullptr;
    const std::wstring* known = find(first, last, slot);
    mColumns.lookedUp(column, known != nullptr);
    if (known != nullptr) {
      // The next look-up compares with this copy, which is still in the
      // cache; the first one may lie megabytes back.
      if (source == Source::kStays)
        slot->source = first;
      return known;
    }
    const std::wstring* cell = make();
    if (slot != nullptr) {
      slot->text = cell;
      if (source == Source::kOverwritten) {
        if constexpr (std::is_same_v<CharT, wchar_t>)
          slot->source = cell->data();
        else
          slot->text = nullptr;
      }
    }
    return cell;
  }

private:
  struct Slot {
    const CharT* source;
    const std::wstring* text;
    uint32_t length;
    uint32_t tag;
  };

  // The remembered string made of the characters [first, last), or null;
  // \p slot receives where to remember a new one, or null.
  [[gnu::always_inline]] const std::wstring* find(const CharT* first, const CharT* last, Slot*& slot) {
    const auto length = static_cast<std::size_t>(last - first);
    slot = nullptr;
    if (length > kLongest)
      return nullptr;
    const uint64_t hash = spread(hashOf(first, length));
    Slot& entry = mSlots[(hash >> 40) & (mSlots.size() - 1)];
    slot = &entry;
    // The hash kept beside the source spares comparing texts that differ.
    const auto tag = static_cast<uint32_t>(hash);
    const bool same =
        entry.text != nullptr && entry.tag == tag && entry.length == length && sameUnits(entry.source, first, length);
    if (same)
      return entry.text;
    entry = Slot{first, nullptr, static_cast<uint32_t>(length), tag};
    return nullptr;
  }

  static uint64_t mix(uint64_t hash, uint64_t word) { return (hash ^ word) * 0x9E3779B97F4A7C15ull; }

  // A product only carries the bits of a word upwards, so the slot and the
  // tag, taken from the middle and the low bits, would not see the last
  // characters of a cell: "kind1" and "kind2" would keep evicting each other.
  // Folding the high bits down lets every character reach both.
  static uint64_t spread(uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
  }

  // Eight bytes of characters per step.
  static uint64_t hashOf(const wchar_t* p, std::size_t length) {
    uint64_t hash = length;
    const wchar_t* const last = p + length;
    for (; last - p >= 2; p += 2)
      hash = mix(hash, static_cast<uint32_t>(p[0]) | (uint64_t(static_cast<uint32_t>(p[1])) << 32));
    if (p != last)
      hash = mix(hash, static_cast<uint32_t>(*p));
    return hash;
  }

  static uint64_t hashOf(const char* p, std::size_t length) {
    uint64_t hash = length;
    if (length >= 8) {
      // The last word may overlap the one before it.
      const char* const lastWord = p + length - 8;
      for (; p < lastWord; p += 8)
        hash = mix(hash, loadWord<uint64_t>(p));
      return mix(hash, loadWord<uint64_t>(lastWord));
    }
    if (length >= 4)
      return mix(hash, loadWord<uint32_t>(p) | (uint64_t(loadWord<uint32_t>(p + length - 4)) << 32));
    if (length > 0) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(p);
      hash = mix(hash, bytes[0] | (uint32_t(bytes[length / 2]) << 8) | (uint32_t(bytes[length - 1]) << 16));
    }
    return hash;
  }

  static bool sameUnits(const wchar_t* a, const wchar_t* b, std::size_t length) {
    return std::wmemcmp(a, b, length) == 0;
  }

  // Inline for the short cells that are the rule; a call costs more than
  // their comparison.
  static bool sameUnits(const char* a, const char* b, std::size_t length) {
    if (length >= 8) {
      for (std::size_t i = 0; i + 8 < length; i += 8) {
        if (loadWord<uint64_t>(a + i) != loadWord<uint64_t>(b + i))
          return false;
      }
      return loadWord<uint64_t>(a + length - 8) == loadWord<uint64_t>(b + length - 8);
    }
    if (length >= 4)
      return loadWord<uint32_t>(a) == loadWord<uint32_t>(b) &&
             loadWord<uint32_t>(a + length - 4) == loadWord<uint32_t>(b + length - 4);
    for (std::size_t i = 0; i < length; ++i) {
      if (a[i] != b[i])
        return false;
    }
    return true;
  }

  static constexpr std::size_t kMinSlots = 16;
  static constexpr std::size_t kMaxSlots = 4096;
  std::vector<Slot> mSlots;
  ColumnRepeats mColumns;
};

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVRECENTCELLS_H
