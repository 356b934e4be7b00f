//===- core/derivation/AssetCache.h - Assets loaded once per derivation ---===//
#ifndef VRD_CORE_DERIVATION_ASSETCACHE_H
#define VRD_CORE_DERIVATION_ASSETCACHE_H

#include "vrdx/AssetError.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

/// What one (project, name) of a derivation loaded: the value or its
/// replacement, and the problems met. Never changed once inserted.
template <typename Value> struct AssetCacheEntry {
  enum Slot { kError = 0, kWarning = 1 };

  explicit AssetCacheEntry(Value value) : mValue(std::move(value)) {}

  /// Stores \p record as the error (level 0) or the warning (level 1).
  void setRecord(Slot slot, std::shared_ptr<vrdx::AssetError> record) {
    (slot == kError ? mError : mWarning) = std::move(record);
  }
  bool hasProblem() const { return mError != nullptr || mWarning != nullptr; }

  std::shared_ptr<vrdx::AssetError> mError;
  std::shared_ptr<vrdx::AssetError> mWarning;
  Value mValue;
};

/// The entries of one kind of asset, by project and name, with the entries
/// that met a problem in insertion order. The mutex covers only look-up,
/// insertion and reading the problems: loading happens outside it.
template <typename Value> class AssetCache {
public:
  using Entry = AssetCacheEntry<Value>;

  /// The entry of (\p project, \p name), or null. The entry lives as long as
  /// the cache.
  const Entry* find(const std::wstring& project, const std::wstring& name) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto projectIt = mEntries.find(project);
    if (projectIt == mEntries.end())
      return nullptr;
    const auto it = projectIt->second.find(name);
    return it == projectIt->second.end() ? nullptr : it->second.get();
  }

  /// Keeps \p entry unless another one for (\p project, \p name) got in
  /// first; answers the entry kept (\p entry is dropped otherwise).
  const Entry* insert(const std::wstring& project, const std::wstring& name, std::unique_ptr<Entry> entry) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto& slot = mEntries[project][name];
    if (slot)
      return slot.get();
    slot = std::move(entry);
    if (slot->hasProblem())
      mProblems.push_back(slot.get());
    return slot.get();
  }

  /// Appends one record per entry with a problem, in insertion order: the
  /// error when there is one, else the warning.
  void collectProblems(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Entry* entry : mProblems)
      out.push_back(entry->mError ? entry->mError : entry->mWarning);
  }

private:
  mutable std::mutex mMutex;
  std::map<std::wstring, std::map<std::wstring, std::unique_ptr<Entry>>> mEntries;
  std::vector<const Entry*> mProblems;
};

#endif // VRD_CORE_DERIVATION_ASSETCACHE_H
