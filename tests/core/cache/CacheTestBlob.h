//===- tests/core/cache/CacheTestBlob.h - A blob that records its deletion ===//
#ifndef VRD_TESTS_CORE_CACHE_CACHETESTBLOB_H
#define VRD_TESTS_CORE_CACHE_CACHETESTBLOB_H

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cachetest {

/// The names of the blobs deleted so far, in deletion order.
class DeletionLog {
public:
  void record(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(mMutex);
    mNames.push_back(name);
  }
  std::vector<std::wstring> names() const {
    std::lock_guard<std::mutex> lock(mMutex);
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

/// A transient blob shaped as the cache expects (first virtual function the
/// destructor) that records its name when deleted and may run an action
/// from its destructor.
class TestBlob {
public:
  TestBlob(std::wstring name, DeletionLog& log, std::function<void()> onDelete = {})
      : mName(std::move(name)), mLog(log), mOnDelete(std::move(onDelete)) {}
  virtual ~TestBlob() {
    if (mOnDelete)
      mOnDelete();
    mLog.record(mName);
  }
  virtual const std::wstring& name() const { return mName; }

private:
  std::wstring mName;
  DeletionLog& mLog;
  std::function<void()> mOnDelete;
};

inline const std::wstring& blobName(const void* blob) {
  return static_cast<const TestBlob*>(blob)->name();
}

} // namespace cachetest

#endif // VRD_TESTS_CORE_CACHE_CACHETESTBLOB_H
