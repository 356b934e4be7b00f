//===- core/uri/InternSet.h - One shard's stored texts --------------------===//
//
// An open-addressing set of interned nodes: one array of pointers, probed
// linearly, so storing or dropping a text allocates nothing beyond the node
// and touches a single line of the array in the usual case. A set of a few
// texts keeps its slots inside itself, on its shard's cache line.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_INTERNSET_H
#define VRD_CORE_URI_INTERNSET_H

#include "core/uri/InternedString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrdx {

/// Distinct texts, each held by its node; the nodes stay owned by the
/// caller. Not thread-safe: its shard's lock guards it.
class InternSet {
public:
  InternSet() = default;
  InternSet(const InternSet&) = delete;
  InternSet& operator=(const InternSet&) = delete;
  ~InternSet();

  /// The node of \p text (whose hash is \p hash), or null.
  InternNode* find(std::wstring_view text, size_t hash) const;
  /// Adds \p node, whose text the set must not hold yet.
  void insert(InternNode* node);
  /// Removes \p node, which the set must hold.
  void erase(const InternNode* node);
  size_t size() const { return mCount; }

private:
  static constexpr uint8_t kInlineShift = 64 - 2;
  static constexpr size_t kInlineSlots = size_t{1} << (64 - kInlineShift);

  size_t capacity() const { return size_t{1} << (64 - mShift); }
  size_t mask() const { return capacity() - 1; }
  /// The first slot a probe for \p hash looks at. Taken from the high bits
  /// of a product that mixes all of the hash: the shards are chosen by its
  /// low bits, so within one shard those are alike.
  size_t home(size_t hash) const {
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15u) >> mShift);
  }
  /// Makes room for one more node, dropping the marks of erased ones.
  void reserveOneMore();

  // A slot holds a node's address with four bits of its hash in the low
  // bits, which the alignment of nodes leaves free: a probe passes most
  // nodes of other texts without reading them, and in a large table those
  // reads are cache misses. Zero ends a probe; the tombstone, which has no
  // address, marks an erased node that a probe passes over.
  using Slot = uintptr_t;
  static constexpr Slot kTagBits = 0xF;
  static constexpr Slot kTombstone = 1;
  static Slot tagOf(size_t hash) { return static_cast<Slot>(hash >> (8 * sizeof(size_t) - 4)); }
  static Slot slotOf(const InternNode* node) { return reinterpret_cast<Slot>(node) | tagOf(node->mHash); }
  static InternNode* nodeIn(Slot slot) { return reinterpret_cast<InternNode*>(slot & ~kTagBits); }
  static_assert(alignof(InternNode) > kTagBits, "node addresses leave the tag bits free");

  // Kept small, so that a shard's lock and its set, inline slots included,
  // share one cache line.
  Slot* mSlots = mInline; // mInline, or an array of its own
  uint32_t mCount = 0;
  uint32_t mTombstones = 0;
  uint8_t mShift = kInlineShift; // 64 - log2 of the slot count
  Slot mInline[kInlineSlots] = {};
};

static_assert(sizeof(InternSet) <= 60, "a set and a four-byte lock fit one cache line");

} // namespace vrdx

#endif // VRD_CORE_URI_INTERNSET_H
