//===- core/uri/ThreadInternCache.cpp - A thread's recently repeated texts ===//
#include "core/uri/ThreadInternCache.h"

namespace vrdx {

namespace {

// Plain values, so a handle dropped while the thread's objects are being
// destroyed finds no cache instead of a destroyed one.
thread_local ThreadInternCache* tCache = nullptr;
thread_local bool tCacheGone = false;

struct ThreadInternCacheOwner {
  ~ThreadInternCacheOwner() {
    ThreadInternCache* cache = tCache;
    tCacheGone = true;
    tCache = nullptr;
    delete cache; // returns its reserves
  }
};
thread_local ThreadInternCacheOwner tCacheOwner;

} // namespace

ThreadInternCache* ThreadInternCache::ofThisThread() {
  if (tCache == nullptr && !tCacheGone) {
    (void)&tCacheOwner; // registers the owner's destructor for this thread
    tCache = new ThreadInternCache;
  }
  return tCache;
}

InternNode* ThreadInternCache::take(std::wstring_view text, size_t hash, InternTable table) {
  Slot& slot = mSlots[slotIndex(hash, table)];
  InternNode* node = slot.mNode;
  if (node == nullptr || node->mHash != hash || node->mTable != table || node->mText != text)
    return nullptr;
  if (--slot.mSpare == 0) {
    // The count just handed out keeps the node alive, so no lock is needed.
    node->mRefs.fetch_add(kBatch, std::memory_order_relaxed);
    slot.mSpare = kBatch;
  }
  return node;
}

void ThreadInternCache::noteInterned(InternNode* node) {
  Slot& slot = mSlots[slotIndex(node->mHash, node->mTable)];
  if (slot.mNode == node)
    return;
  if (slot.mSeenHash != node->mHash) {
    slot.mSeenHash = node->mHash;
    return;
  }
  evict(slot);
  node->mRefs.fetch_add(kBatch, std::memory_order_relaxed);
  slot.mNode = node;
  slot.mSpare = kBatch;
}

bool ThreadInternCache::giveBack(InternNode* node) {
  Slot& slot = mSlots[slotIndex(node->mHash, node->mTable)];
  if (slot.mNode != node)
    return false;
  if (++slot.mSpare > kMostSpare) {
    // The reserve keeps more than it gives back, so the node keeps a count.
    node->mRefs.fetch_sub(kBatch, std::memory_order_release);
    slot.mSpare -= kBatch;
  }
  return true;
}

void ThreadInternCache::returnAll() {
  for (Slot& slot : mSlots) {
    evict(slot);
    slot.mSeenHash = 0;
  }
}

void ThreadInternCache::evict(Slot& slot) {
  InternNode* node = slot.mNode;
  if (node == nullptr)
    return;
  const uint32_t spare = slot.mSpare;
  slot.mNode = nullptr;
  slot.mSpare = 0;
  releaseInternCounts(node, spare);
}

} // namespace vrdx
