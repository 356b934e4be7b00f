//===- core/uri/ThreadInternCache.h - A thread's recently repeated texts --===//
//
// Threads making URIs repeat a few component texts over and over ("/1000.png"
// of every in-memory texture). Counting each of those handles on the shared
// node makes all threads write one cache line and take one shard lock. A
// thread instead keeps the counted nodes it interned twice lately together
// with a reserve of counts taken from the node in one step: handles it makes
// of such a text take a count from the reserve and handles it drops give it
// back, so the shared node is touched once per batch.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_THREADINTERNCACHE_H
#define VRD_CORE_URI_THREADINTERNCACHE_H

#include "core/uri/InternedString.h"
#include "core/uri/SpareNodes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrdx {

/// Drops \p counts counts of the counted \p node, erasing and freeing it when
/// they were its last. Implemented by the intern tables.
void releaseInternCounts(InternNode* node, uint32_t counts);

/// The counted texts one thread interned more than once lately, each with
/// counts held in reserve. A text stays stored while a cache holds counts of
/// it; they go back when the entry is evicted, when the thread ends, or on
/// returnAll. Used only by its own thread.
class ThreadInternCache {
public:
  /// The calling thread's cache, made on first use; null while the thread's
  /// objects are being destroyed.
  static ThreadInternCache* ofThisThread();

  ThreadInternCache() = default;
  ThreadInternCache(const ThreadInternCache&) = delete;
  ThreadInternCache& operator=(const ThreadInternCache&) = delete;
  ~ThreadInternCache() { returnAll(); }

  /// The cached node of \p text in \p table with one count for the caller,
  /// or null when the cache does not hold it.
  InternNode* take(std::wstring_view text, size_t hash, InternTable table);

  /// Called with a node just interned through the shared table, while the
  /// caller holds a count of it: a text seen twice in a row of its slot is
  /// cached from now on.
  void noteInterned(InternNode* node);

  /// Keeps the caller's count of \p node when the cache holds the node; false
  /// when the caller must drop it on the node itself.
  bool giveBack(InternNode* node);

  /// Returns every count held in reserve and forgets every text.
  void returnAll();

  /// The nodes the thread keeps for new texts.
  SpareNodes& spareNodes() { return mSpareNodes; }

private:
  // Counts taken from a node in one step, and the most a reserve keeps
  // before it gives some back.
  static constexpr uint32_t kBatch = 64;
  static constexpr uint32_t kMostSpare = 2 * kBatch;
  static constexpr size_t kSlots = 128; // a power of two

  struct Slot {
    InternNode* mNode = nullptr; // counted, holds mSpare of its counts
    uint32_t mSpare = 0;
    // The hash of the last text interned into this slot without being
    // cached: a second intern of it caches it. A hash alone keeps nothing
    // alive.
    size_t mSeenHash = 0;
  };

  static size_t slotIndex(size_t hash, InternTable table) { return (hash ^ static_cast<size_t>(table)) & (kSlots - 1); }
  void evict(Slot& slot);

  std::array<Slot, kSlots> mSlots{};
  SpareNodes mSpareNodes;
};

} // namespace vrdx

#endif // VRD_CORE_URI_THREADINTERNCACHE_H
