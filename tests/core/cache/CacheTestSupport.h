//===- tests/core/cache/CacheTestSupport.h - Blobs and caches for tests ---===//
#ifndef VRD_TESTS_CORE_CACHE_CACHETESTSUPPORT_H
#define VRD_TESTS_CORE_CACHE_CACHETESTSUPPORT_H

#include "core/cache/TransientBlob.h"
#include "vrd/CacheObject.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cachetest {

/// The names of the blobs deleted so far, in deletion order.
class DeletionLog {
public:
  // Takes the lock because blobs may be deleted on several threads at once; the order of names is
  // the order in which the lock was won.
  void record(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNames.push_back(name);
  }
  std::vector<std::wstring> names() const {
    std::lock_guard<std::mutex> lock(mMutex);
    // The copy is made before the lock is released, so a caller can sort or compare it while other
    // threads still record.
    return mNames;
  }
  size_t count(const std::wstring& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<size_t>(std::count(mNames.begin(), mNames.end(), name));
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mNames.size();
  }

private:
  mutable std::mutex mMutex;
  std::vector<std::wstring> mNames;
};

/// A transient blob that records its name when deleted and may run an action
/// from its destructor.
class TestBlob : public vrd::TransientBlob {
public:
  TestBlob(std::wstring name, DeletionLog& log, std::function<void()> onDelete = {})
      : mName(std::move(name)), mLog(log), mOnDelete(std::move(onDelete)) {}
  ~TestBlob() override {
    // The action runs before the name is recorded and with no log lock held, so it may itself
    // delete another blob on the same log; that blob's name then comes first.
    if (mOnDelete)
      mOnDelete();
    mLog.record(mName);
  }
  virtual const std::wstring& name() const { return mName; }

private:
  std::wstring mName;
  // Held by reference, so the log must outlive every blob, including those a cache deletes when it
  // is destroyed: declare the log before the cache.
  DeletionLog& mLog;
  std::function<void()> mOnDelete;
};

constexpr auto GEOMETRY = static_cast<vrd::ContentType>(1);
constexpr auto MATERIAL = static_cast<vrd::ContentType>(2);
constexpr auto TEXTURE = static_cast<vrd::ContentType>(3);
constexpr auto SHAPE_TREE = static_cast<vrd::ContentType>(11);
constexpr auto INFO = static_cast<vrd::Cache::PersistentBlobType>(0);
constexpr auto PIXELS = static_cast<vrd::Cache::PersistentBlobType>(1);

struct CacheDestroyer {
  void operator()(vrd::CacheObject* cache) const { cache->destroy(); }
};
using CachePtr = std::unique_ptr<vrd::CacheObject, CacheDestroyer>;

inline CachePtr makeCache(vrd::CacheObject::CacheType type = vrd::CacheObject::CACHE_TYPE_DEFAULT) {
  // An unknown kind makes create answer null; the pointer is then empty and CacheDestroyer is not
  // called.
  return CachePtr(vrd::CacheObject::create(type));
}

/// Files a texture's two blocks as the data backend does: pixels first.
inline void insertBlocks(vrd::Cache& cache, const wchar_t* key, const std::string& info, const std::string& pixels) {
  cache.insertAndGetPersistentBlob(PIXELS, key, pixels.data(), pixels.size());
  cache.insertAndGetPersistentBlob(INFO, key, info.data(), info.size());
}

// Counts without overlap, as the search resumes behind each match: "aa" in "aaaa" is found at 0
// and 2, giving 2. The part must not be empty, or the position would not advance.
inline size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

} // namespace cachetest

#endif // VRD_TESTS_CORE_CACHE_CACHETESTSUPPORT_H
