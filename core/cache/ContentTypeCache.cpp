//===- core/cache/ContentTypeCache.cpp - Transient blobs of one content type =//
#include "core/cache/ContentTypeCache.h"

#include "util/HashCombine.h"

namespace vrd {

DefaultCache::ContentTypeCache::TransientEntry::~TransientEntry() = default;

namespace {

/// Versions come from one counter for every sub-cache of the process, so a
/// sub-cache made where another was freed never reads as that one.
uint64_t nextVersion() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

DefaultCache::ContentTypeCache::ContentTypeCache(std::vector<std::unique_ptr<PersistentCache>> persistentCaches)
    : mPersistentCaches(std::move(persistentCaches)), mVersion(nextVersion()) {}

void DefaultCache::ContentTypeCache::changedLocked() {
  mVersion.store(nextVersion(), std::memory_order_release);
}

DefaultCache::ContentTypeCache::~ContentTypeCache() {
  // Results hold their own shares of the content, so referenced blobs can go
  // too. The tables are emptied first: a blob's destructor that reaches this
  // sub-cache finds nothing rather than a half-walked table.
  EntryTable entries;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    entries.swap(mEntries);
    mKeys.clear();
  }
  for (auto& e : entries)
    deleteTransientBlob(e.second->mBlob);
}

DefaultCache::PersistentCache* DefaultCache::ContentTypeCache::persistentCache(uint32_t type) const {
  return type < mPersistentCaches.size() ? mPersistentCaches[type].get() : nullptr;
}

uint64_t DefaultCache::ContentTypeCache::addEntryLocked(const wchar_t* key, std::unique_ptr<TransientEntry> entry) {
  const uint64_t id = mNextId++;
  mEntries.emplace(id, std::move(entry));
  pointKeyLocked(key, id);
  return id;
}

void DefaultCache::ContentTypeCache::pointKeyLocked(const wchar_t* key, uint64_t id) {
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end()) {
    k = mKeys.emplace(key, id).first;
    changedLocked();
  } else {
    if (k->second == id)
      return;
    auto old = mEntries.find(k->second);
    if (old != mEntries.end())
      --old->second->mKeyCount;
    k->second = id;
    changedLocked();
  }
  ++mEntries.at(id)->mKeyCount;
}

const void* DefaultCache::ContentTypeCache::insertAndGet(const wchar_t* key, const void* blob) {
  auto entry = std::make_unique<TransientEntry>(blob);
  std::lock_guard<std::mutex> lock(mMutex);
  addEntryLocked(key, std::move(entry));
  return blob;
}

const void* DefaultCache::ContentTypeCache::get(const wchar_t* key) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    return nullptr;
  auto e = mEntries.find(k->second);
  if (e == mEntries.end())
    return nullptr;
  ++e->second->mRefCount;
  return e->second->mBlob;
}

bool DefaultCache::ContentTypeCache::holds(const wchar_t* key, uint64_t& version) const {
  std::lock_guard<std::mutex> lock(mMutex);
  version = mVersion.load(std::memory_order_relaxed);
  const auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    return false;
  const auto e = mEntries.find(k->second);
  return e != mEntries.end() && e->second->mBlob != nullptr;
}

void DefaultCache::ContentTypeCache::release(const wchar_t* key) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    return;
  auto e = mEntries.find(k->second);
  if (e != mEntries.end())
    --e->second->mRefCount;
}

void DefaultCache::ContentTypeCache::forgetEntryLocked(uint64_t, const TransientEntry&) {}

void DefaultCache::ContentTypeCache::dropEntryLocked(EntryTable::iterator entry) {
  std::unique_ptr<TransientEntry> dropped = std::move(entry->second);
  forgetEntryLocked(entry->first, *dropped);
  mEntries.erase(entry);
  changedLocked();
  deleteTransientBlob(dropped->mBlob);
}

cache::KeyTable::iterator DefaultCache::ContentTypeCache::flushKeyLocked(cache::KeyTable::iterator key) {
  auto e = mEntries.find(key->second);
  if (e != mEntries.end()) {
    if (e->second->mRefCount > 0)
      return std::next(key);
    dropEntryLocked(e);
  }
  // A key whose entry went with another key that shared it goes too.
  changedLocked();
  return mKeys.erase(key);
}

void DefaultCache::ContentTypeCache::flush() {
  std::lock_guard<std::mutex> lock(mMutex);
  for (auto k = mKeys.begin(); k != mKeys.end();)
    k = flushKeyLocked(k);
  // Entries that a re-insert under their key left without any key.
  for (auto e = mEntries.begin(); e != mEntries.end();) {
    auto next = std::next(e);
    if (e->second->mKeyCount == 0 && e->second->mRefCount <= 0)
      dropEntryLocked(e);
    e = next;
  }
}

void DefaultCache::ContentTypeCache::flushEntry(const wchar_t* key) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k != mKeys.end())
    flushKeyLocked(k);
}

DefaultCache::ContentTypeNR::~ContentTypeNR() = default;

size_t DefaultCache::ContentTypeNR::IdsHash::operator()(const std::vector<uint64_t>& ids) const noexcept {
  uint64_t h = 0;
  for (uint64_t id : ids)
    h = util::hashCombine(h, id);
  return static_cast<size_t>(h);
}

const void* DefaultCache::ContentTypeNR::insertAndGet(const wchar_t* key, const void* blob) {
  // Each store's mutex is taken and released before the sub-cache's: the
  // other paths take a store's mutex under the sub-cache's.
  std::vector<uint64_t> ids;
  ids.reserve(mPersistentCaches.size());
  bool complete = !mPersistentCaches.empty();
  for (const auto& store : mPersistentCaches) {
    std::optional<uint64_t> id = store->findId(key);
    if (!id) {
      // Without all its blocks the key shares nothing.
      complete = false;
      ids.clear();
      break;
    }
    ids.push_back(*id);
  }
  auto entry = std::make_unique<TransientEntryNR>(blob, std::move(ids));
  const std::vector<uint64_t>& entryIds = entry->mPersistentIds;
  std::lock_guard<std::mutex> lock(mMutex);
  if (!complete) {
    addEntryLocked(key, std::move(entry));
    return blob;
  }
  auto shared = mSharingTable.find(entryIds);
  if (shared != mSharingTable.end()) {
    auto e = mEntries.find(shared->second);
    if (e != mEntries.end()) {
      pointKeyLocked(key, e->first);
      ++e->second->mRefCount;
      return e->second->mBlob;
    }
  }
  const uint64_t id = addEntryLocked(key, std::move(entry));
  mSharingTable[entryIds] = id;
  return blob;
}

void DefaultCache::ContentTypeNR::forgetEntryLocked(uint64_t id, const TransientEntry& entry) {
  // The entry remembers the ids it was filed under; reading them again from
  // the stores could find other entries once the blocks were replaced.
  const auto& ids = static_cast<const TransientEntryNR&>(entry).mPersistentIds;
  if (ids.empty())
    return;
  auto shared = mSharingTable.find(ids);
  if (shared != mSharingTable.end() && shared->second == id)
    mSharingTable.erase(shared);
}

} // namespace vrd
