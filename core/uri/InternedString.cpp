//===- core/uri/InternedString.cpp - Process-wide interned wide strings ---===//
#include "core/uri/InternedString.h"

#include "core/uri/InternSet.h"
#include "core/uri/ShardLock.h"
#include "core/uri/SpareNodes.h"
#include "core/uri/ThreadInternCache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace vrdx {

namespace {

// Each table is split into shards by hash so that threads making URIs at the
// same time rarely wait for one another.
constexpr size_t kShardCount = 256;

// Texts kept for good through InternedWString::common: short ones, and a
// bounded number, so that odd input cannot grow the process without end.
constexpr size_t kMaxCommonLength = 32;
constexpr size_t kCommonCapacity = 4096;
constexpr size_t kCommonSlots = 2 * kCommonCapacity; // a power of two

// Apart, so that threads working on neighbouring shards share no cache line,
// and within one line, lock and slots of a small set together, so that
// storing or dropping a text moves one line between the cores.
struct alignas(64) Shard {
  ShardLock mLock;
  // A node in the set always has a count of at least one: the last release
  // erases it under the same lock.
  InternSet mEntries;
};
static_assert(sizeof(Shard) == 64, "a shard fills one cache line");

// A text kept for the life of the process, on cache lines of its own, with
// a copy of its text to compare against. Every thread making URIs reads these
// nodes and none writes them; beside blocks that some thread keeps writing
// (the heap puts small blocks side by side, the stored text's among them),
// each read would fetch the line from that thread's core again.
struct alignas(64) PinnedNode {
  PinnedNode(std::wstring_view text, size_t hash)
      : mNode(std::wstring(text), hash, InternTable::Strings, true), mLength(text.size()) {
    std::copy(text.begin(), text.end(), mKey);
  }

  bool holds(std::wstring_view text, size_t hash) const {
    return mNode.mHash == hash && std::wstring_view(mKey, mLength) == text;
  }

  InternNode mNode;
  size_t mLength;
  wchar_t mKey[kMaxCommonLength];
};

// The texts made permanent by InternedWString::common: an open-addressing set
// that is only ever added to, so reads take no lock.
class CommonTexts {
public:
  InternNode* find(std::wstring_view text, size_t hash) const {
    // Longer texts are never added: most texts interned are, so they skip
    // the probe.
    if (text.size() > kMaxCommonLength)
      return nullptr;
    for (size_t i = hash & (kCommonSlots - 1);; i = (i + 1) & (kCommonSlots - 1)) {
      const PinnedNode* pinned = mSlots[i].load(std::memory_order_acquire);
      if (pinned == nullptr)
        return nullptr;
      if (pinned->holds(text, hash))
        return const_cast<InternNode*>(&pinned->mNode);
    }
  }

  // Null when the set is full. The caller holds the text's shard lock and
  // has made sure that neither the set nor the table holds it.
  InternNode* add(std::wstring_view text, size_t hash) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCount == kCommonCapacity)
      return nullptr;
    size_t i = hash & (kCommonSlots - 1);
    while (mSlots[i].load(std::memory_order_relaxed) != nullptr)
      i = (i + 1) & (kCommonSlots - 1);
    auto* pinned = new PinnedNode(text, hash);
    mSlots[i].store(pinned, std::memory_order_release);
    ++mCount;
    return &pinned->mNode;
  }

private:
  std::array<std::atomic<const PinnedNode*>, kCommonSlots> mSlots{};
  std::mutex mMutex;
  size_t mCount = 0;
};

struct Table {
  std::array<Shard, kShardCount> mShards;
  CommonTexts* mCommon = nullptr; // the Strings table only

  Shard& shardOf(size_t hash) { return mShards[hash % kShardCount]; }
};

Table& tableOf(InternTable which) {
  struct Tables {
    Table mStrings;
    Table mPaths;
  };
  // Never destroyed: handles may outlive static destruction order.
  static Tables* tables = [] {
    auto* made = new Tables;
    made->mStrings.mCommon = new CommonTexts;
    return made;
  }();
  return which == InternTable::Paths ? tables->mPaths : tables->mStrings;
}

// The high and low halves of the full product, folded: every bit of either
// factor reaches every bit of the result.
uint64_t foldedProduct(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

uint64_t load64(const unsigned char* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint64_t load32(const unsigned char* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Every intern hashes its text, and whole URI texts run to a hundred wide
// characters: sixteen bytes a step, one wide multiply each.
size_t hashOf(std::wstring_view text) {
  constexpr uint64_t kOdd1 = 0x9E3779B97F4A7C15u;
  constexpr uint64_t kOdd2 = 0xD6E8FEB86659FD93u;
  constexpr uint64_t kOdd3 = 0xA0761D6478BD642Fu;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size() * sizeof(wchar_t);
  uint64_t state = kOdd1 ^ size;
  if (size > 32) {
    // Two lanes, so that one multiply need not wait for the other.
    uint64_t other = state ^ kOdd3;
    for (; size > 32; bytes += 32, size -= 32) {
      state = foldedProduct(load64(bytes) ^ kOdd2, load64(bytes + 8) ^ state);
      other = foldedProduct(load64(bytes + 16) ^ kOdd3, load64(bytes + 24) ^ other);
    }
    state ^= other;
  }
  for (; size > 16; bytes += 16, size -= 16)
    state = foldedProduct(load64(bytes) ^ kOdd2, load64(bytes + 8) ^ state);
  // The last one to sixteen bytes, read as two words that may overlap.
  uint64_t first = 0;
  uint64_t last = 0;
  if (size > 8) {
    first = load64(bytes);
    last = load64(bytes + size - 8);
  } else if (size >= 4) {
    first = load32(bytes);
    last = load32(bytes + size - 4);
  } else if (size > 0) {
    // Only where wide characters are two bytes.
    first = bytes[0];
    last = bytes[size - 1];
  }
  return foldedProduct(foldedProduct(first ^ kOdd2, last ^ state ^ kOdd3), kOdd1);
}

// Texts that nearly every URI holds, kept for the life of the process and
// shared by both tables; the first is the empty text.
constexpr std::array<std::wstring_view, 9> kFixedTexts = {L"",    L"file", L"builtin", L"memory", L"data",
                                                          L"qbx", L"zip",  L"smb",     L"unc"};
constexpr size_t kLongestFixedText = 7;
static_assert(kLongestFixedText <= kMaxCommonLength, "a fixed text fits a pinned node's copy");

// The nodes of kFixedTexts, in the same order; on a line of their own, like
// the nodes, since every handle made empty reads them.
struct alignas(64) FixedNodes {
  std::array<InternNode*, kFixedTexts.size()> mNodes;
};

const std::array<InternNode*, kFixedTexts.size()>& fixedTexts() {
  static const auto* fixed = [] {
    auto* nodes = new FixedNodes;
    for (size_t i = 0; i < kFixedTexts.size(); ++i)
      nodes->mNodes[i] = &(new PinnedNode(kFixedTexts[i], hashOf(kFixedTexts[i])))->mNode;
    return nodes;
  }();
  return fixed->mNodes;
}

// Which fixed text, if any, has a given length and a first character with
// given low five bits: one look-up and one comparison decide, where a walk
// through the list stumbled past the texts of other lengths.
constexpr size_t kNoFixedText = kFixedTexts.size();
constexpr auto kFixedByShape = [] {
  std::array<std::array<uint8_t, 32>, kLongestFixedText + 1> index{};
  for (auto& row : index)
    for (auto& k : row)
      k = kNoFixedText;
  for (size_t k = 0; k < kFixedTexts.size(); ++k) {
    const std::wstring_view fixed = kFixedTexts[k];
    uint8_t& slot = index[fixed.size()][fixed.empty() ? 0 : fixed[0] & 31];
    if (slot != kNoFixedText)
      throw "two fixed texts of one length start with alike characters";
    slot = static_cast<uint8_t>(k);
  }
  return index;
}();

InternNode* findFixed(std::wstring_view text) {
  if (text.size() > kLongestFixedText)
    return nullptr;
  const size_t k = kFixedByShape[text.size()][text.empty() ? 0 : text[0] & 31];
  if (k == kNoFixedText)
    return nullptr;
  // Compared in place, against the literal: a call to compare a few
  // characters, or a read of the node, costs more than the comparison.
  const std::wstring_view fixed = kFixedTexts[k];
  for (size_t i = 0; i < text.size(); ++i)
    if (fixed[i] != text[i])
      return nullptr;
  return fixedTexts()[k];
}

// The counted node of \p text in \p shard with one more count, or null.
// Needs the shard lock: a count only drops to zero under it.
InternNode* takeEntry(Shard& shard, std::wstring_view text, size_t hash) {
  InternNode* node = shard.mEntries.find(text, hash);
  if (node != nullptr)
    node->mRefs.fetch_add(1, std::memory_order_relaxed);
  return node;
}

// A new counted node of \p text with one count, from the spare nodes of
// \p cache (which may be null).
InternNode* makeNode(ThreadInternCache* cache, std::wstring_view text, size_t hash, InternTable which) {
  return cache != nullptr ? cache->spareNodes().make(text, hash, which)
                          : new InternNode(std::wstring(text), hash, which, false);
}

// Takes a counted node that no table holds and nothing refers to.
void dropNode(ThreadInternCache* cache, InternNode* node) {
  if (cache != nullptr)
    cache->spareNodes().keep(node);
  else
    delete node;
}

// A node made for a text before its shard is locked: what the table does
// not take goes to the spare nodes, also when storing a text throws.
struct DropNode {
  ThreadInternCache* mCache = nullptr;
  void operator()(InternNode* node) const { dropNode(mCache, node); }
};
using MadeNode = std::unique_ptr<InternNode, DropNode>;

// \p text as a node of \p table, found or stored under the shard lock, with
// one count for the caller. Stores \p made (a node of the same text, made
// by the caller) when a new node is needed and it is not null; else leaves
// it to the caller.
InternNode* internShared(Table& table, InternTable which, std::wstring_view text, size_t hash, MadeNode& made,
                         ThreadInternCache* cache) {
  Shard& shard = table.shardOf(hash);
  std::lock_guard<ShardLock> lock(shard.mLock);
  if (InternNode* existing = takeEntry(shard, text, hash))
    return existing;
  // Made permanent by another thread since the first look?
  if (table.mCommon != nullptr)
    if (InternNode* common = table.mCommon->find(text, hash))
      return common;
  InternNode* node = made ? made.release() : makeNode(cache, text, hash, which);
  shard.mEntries.insert(node);
  return node;
}

// The node of \p text when it is kept for good or held in \p cache (which
// may be null), with one count for the caller if it is counted; else null.
// Touches no shard.
InternNode* takeKept(Table& table, InternTable which, std::wstring_view text, size_t hash, ThreadInternCache* cache) {
  if (table.mCommon != nullptr)
    if (InternNode* common = table.mCommon->find(text, hash))
      return common;
  return cache != nullptr ? cache->take(text, hash, which) : nullptr;
}

// internShared, with the thread's cache told about the node.
InternNode* internInShard(Table& table, InternTable which, std::wstring_view text, size_t hash, MadeNode& made,
                          ThreadInternCache* cache) {
  InternNode* node = internShared(table, which, text, hash, made, cache);
  if (cache != nullptr && !node->mPinned)
    cache->noteInterned(node);
  return node;
}

// \p text as a node of \p which with one count for the caller. Moves from
// \p owned (the same text) when a new node is needed and it is not null.
InternNode* intern(InternTable which, std::wstring_view text, std::wstring* owned) {
  if (InternNode* fixed = findFixed(text))
    return fixed;
  Table& table = tableOf(which);
  const size_t hash = hashOf(text);
  ThreadInternCache* cache = ThreadInternCache::ofThisThread();
  if (InternNode* kept = takeKept(table, which, text, hash, cache))
    return kept;
  // Most texts given to keep are new: make their node before taking the
  // lock, so that the lock is held for the table alone.
  MadeNode made(nullptr, DropNode{cache});
  if (owned != nullptr) {
    made.reset(new InternNode(std::move(*owned), hash, which, false));
    text = made->mText;
  }
  return internInShard(table, which, text, hash, made, cache);
}

// Asks for the cache line at \p address in a state this core may write,
// without waiting for it.
void prefetchForWrite(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  // Spelled out: compilers emit it only for targets that name it, and
  // processors without it take it for a no-op.
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
  __builtin_prefetch(address, 1);
#endif
}

} // namespace

std::atomic<InternNode*> InternedWString::sEmptyNode{nullptr};

InternNode* InternedWString::makeEmptyNode() {
  InternNode* node = fixedTexts()[0];
  sEmptyNode.store(node, std::memory_order_release);
  return node;
}

InternedWString::InternedWString(const std::wstring& text, InternTable table) : mNode(intern(table, text, nullptr)) {}

InternedWString::InternedWString(std::wstring&& text, InternTable table) : mNode(intern(table, text, &text)) {}

InternedWString InternedWString::of(std::wstring_view text, InternTable table) {
  return InternedWString(intern(table, text, nullptr));
}

InternedWString InternedWString::common(std::wstring_view text) {
  if (InternNode* fixed = findFixed(text))
    return InternedWString(fixed);
  Table& table = tableOf(InternTable::Strings);
  const size_t hash = hashOf(text);
  if (InternNode* common = table.mCommon->find(text, hash))
    return InternedWString(common);
  if (text.size() > kMaxCommonLength)
    return of(text);
  Shard& shard = table.shardOf(hash);
  std::lock_guard<ShardLock> lock(shard.mLock);
  // A text the table already counts stays counted: one text, one handle.
  if (InternNode* existing = takeEntry(shard, text, hash))
    return InternedWString(existing);
  if (InternNode* common = table.mCommon->find(text, hash))
    return InternedWString(common);
  if (InternNode* added = table.mCommon->add(text, hash))
    return InternedWString(added);
  auto* node = new InternNode(std::wstring(text), hash, InternTable::Strings, false);
  shard.mEntries.insert(node);
  return InternedWString(node);
}

InternBatch::InternBatch() : mCache(ThreadInternCache::ofThisThread()) {}

void InternBatch::add(InternedWString& target, std::wstring_view text, InternTable which) {
  if (InternNode* fixed = findFixed(text)) {
    target = InternedWString(fixed);
    return;
  }
  Table& table = tableOf(which);
  const size_t hash = hashOf(text);
  if (InternNode* kept = takeKept(table, which, text, hash, mCache)) {
    target = InternedWString(kept);
    return;
  }
  if (mCount == mPending.size())
    run();
  prefetchForWrite(&table.shardOf(hash));
  // Field by field: a whole record built first and copied in would be read
  // back wider than it was written, which stalls.
  Pending& pending = mPending[mCount++];
  pending.mTarget = &target;
  pending.mText = text;
  pending.mHash = hash;
  pending.mTable = which;
}

void InternBatch::run() {
  // The shard lines asked for by add() are on their way from other cores:
  // the nodes the texts will need are made meanwhile, so that the locks meet
  // lines that have arrived and are held for the tables alone. A text that
  // its shard turns out to hold already gives its node back to the spares.
  MadeNode made[std::tuple_size<decltype(mPending)>::value];
  for (size_t i = 0; i < mCount; ++i) {
    const Pending& pending = mPending[i];
    made[i] = MadeNode(makeNode(mCache, pending.mText, pending.mHash, pending.mTable), DropNode{mCache});
  }
  for (size_t i = 0; i < mCount; ++i) {
    const Pending& pending = mPending[i];
    Table& table = tableOf(pending.mTable);
    *pending.mTarget =
        InternedWString(internInShard(table, pending.mTable, pending.mText, pending.mHash, made[i], mCache));
  }
  mCount = 0;
}

void releaseInternCounts(InternNode* node, uint32_t counts) {
  // Counts that leave some behind drop without a lock; the last ones are
  // dropped under the shard lock, where a concurrent intern of the same text
  // may take the node back.
  uint32_t refs = node->mRefs.load(std::memory_order_relaxed);
  while (refs > counts)
    if (node->mRefs.compare_exchange_weak(refs, refs - counts, std::memory_order_release, std::memory_order_relaxed))
      return;
  Shard& shard = tableOf(node->mTable).shardOf(node->mHash);
  {
    std::lock_guard<ShardLock> lock(shard.mLock);
    // Under the lock no count can be added to a node whose counts are all
    // ours, so reading them all is enough to know the node goes.
    if (node->mRefs.load(std::memory_order_acquire) != counts &&
        node->mRefs.fetch_sub(counts, std::memory_order_acq_rel) != counts)
      return;
    shard.mEntries.erase(node);
  }
  dropNode(ThreadInternCache::ofThisThread(), node);
}

void InternedWString::releaseCounted(InternNode* node) {
  ThreadInternCache* cache = ThreadInternCache::ofThisThread();
  if (cache == nullptr || !cache->giveBack(node))
    releaseInternCounts(node, 1);
}

std::optional<InternedWString> InternedWString::find(std::wstring_view text, InternTable which) {
  if (InternNode* fixed = findFixed(text))
    return InternedWString(fixed);
  Table& table = tableOf(which);
  const size_t hash = hashOf(text);
  if (table.mCommon != nullptr)
    if (InternNode* common = table.mCommon->find(text, hash))
      return InternedWString(common);
  if (ThreadInternCache* cache = ThreadInternCache::ofThisThread())
    if (InternNode* cached = cache->take(text, hash, which))
      return InternedWString(cached);
  Shard& shard = table.shardOf(hash);
  std::lock_guard<ShardLock> lock(shard.mLock);
  if (InternNode* existing = takeEntry(shard, text, hash))
    return InternedWString(existing);
  return std::nullopt;
}

size_t InternedWString::tableSize(InternTable which) {
  // Counts this thread holds in reserve would keep texts no handle holds.
  if (ThreadInternCache* cache = ThreadInternCache::ofThisThread())
    cache->returnAll();
  size_t n = 0;
  for (Shard& shard : tableOf(which).mShards) {
    std::lock_guard<ShardLock> lock(shard.mLock);
    n += shard.mEntries.size();
  }
  return n;
}

} // namespace vrdx
