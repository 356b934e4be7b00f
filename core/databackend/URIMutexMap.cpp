//===- core/databackend/URIMutexMap.cpp - Per-URI decode locks ------------===//
#include "core/databackend/URIMutexMap.h"

#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/LogFwd.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <vector>

namespace vrdx {

// The runtime's lower-case conversion of the "C" locale: ASCII letters only.
static std::wstring lowerCaseASCII(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z')
      c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}

CAURI2MutexMap::CAURI2MutexMap(bool serialiseTiff) {
  if (serialiseTiff) {
    auto tiff = std::make_shared<std::mutex>();
    mExtensionLocks.emplace(L".tiff", tiff);
    mExtensionLocks.emplace(L".tif", tiff);
  }
}

CAURI2MutexMap::SelfRemovingEntry::~SelfRemovingEntry() {
  std::lock_guard<std::mutex> lock(mMap.mMutex);
  mMap.mLocks.erase(LockKey(mCache, mURI));
}

std::unique_ptr<CAURI2MutexMap::ManagedMutex> CAURI2MutexMap::getMutex(vrd::Cache* cache,
                                                                       const std::shared_ptr<URI>& uri) {
  // Before the cache test: TIFF decodes are serialised with and without a
  // cache alike.
  if (!mExtensionLocks.empty()) {
    const auto shared = mExtensionLocks.find(lowerCaseASCII(uri->getExtension()));
    if (shared != mExtensionLocks.end())
      return std::make_unique<ManagedMutex>(shared->second);
  }
  if (cache == nullptr)
    return std::make_unique<ManagedMutex>(std::make_shared<std::mutex>());

  std::lock_guard<std::mutex> lock(mMutex);
  LockKey key(cache, uri->wstring());
  const auto found = mLocks.find(key);
  if (found != mLocks.end())
    return std::make_unique<ManagedMutex>(found->second);
  auto mutex = std::make_shared<std::mutex>();
  mLocks.emplace(key, mutex);
  return std::make_unique<SelfRemovingEntry>(std::move(mutex), cache, std::move(key.second), *this);
}

size_t CAURI2MutexMap::lockTableSize() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mLocks.size();
}

// The mutexes this thread holds through HeldURILock, innermost last.
static std::vector<const std::mutex*>& heldByThisThread() {
  thread_local std::vector<const std::mutex*> held;
  return held;
}

HeldURILock::HeldURILock(std::unique_ptr<CAURI2MutexMap::ManagedMutex> mutex, const std::shared_ptr<URI>& uri)
    : mManaged(std::move(mutex)) {
  std::vector<const std::mutex*>& held = heldByThisThread();
  if (std::find(held.begin(), held.end(), &mManaged->mutex()) != held.end()) {
    LogFwd<1, vrd::LOG_ERROR, LogFormatter>("Resolving '%1%' while decoding it: refused.") % uri;
    throw StatusException(vrd::STATUS_UNABLE_TO_RESOLVE);
  }
  mManaged->mutex().lock();
  held.push_back(&mManaged->mutex());
}

HeldURILock::~HeldURILock() {
  std::vector<const std::mutex*>& held = heldByThisThread();
  const auto mine = std::find(held.rbegin(), held.rend(), &mManaged->mutex());
  if (mine != held.rend())
    held.erase(std::next(mine).base());
  mManaged->mutex().unlock();
}

namespace DataBackend {

CAURI2MutexMap& getLockMap(LockMapId id) {
  // One table per function, made at its first use.
  switch (id) {
  case LockMapId::SRB: {
    static CAURI2MutexMap map(false);
    return map;
  }
  case LockMapId::GEOMETRY: {
    static CAURI2MutexMap map(false);
    return map;
  }
  case LockMapId::MATERIAL: {
    static CAURI2MutexMap map(false);
    return map;
  }
  case LockMapId::TEXTURE: {
    static CAURI2MutexMap map(true);
    return map;
  }
  case LockMapId::BINARY: {
    static CAURI2MutexMap map(false);
    return map;
  }
  case LockMapId::TEXT: {
    static CAURI2MutexMap map(false);
    return map;
  }
  case LockMapId::TABLE:
  case LockMapId::COUNT: break;
  }
  static CAURI2MutexMap table(false);
  return table;
}

size_t lockTableEntriesForTesting() {
  size_t total = 0;
  for (int id = 0; id < static_cast<int>(LockMapId::COUNT); ++id)
    total += getLockMap(static_cast<LockMapId>(id)).lockTableSize();
  return total;
}

} // namespace DataBackend
} // namespace vrdx
