//===- core/derivation/UserSetAttrPropagation.cpp - Passing user-set values on ===//
#include "core/derivation/UserSetAttrPropagation.h"

#include "core/derivation/ImportCounts.h"

#include <algorithm>
#include <shared_mutex>

namespace {

/// The import part of an attribute name: what follows its first '$', or
/// the whole name.
bool importPartBeginsWith(const std::wstring& name, const std::wstring& prefix) {
  // With the name "Default$imp.height" the comparison starts at index 8, so the prefix "imp."
  // matches. A name without '$' is compared from index 0, and an empty prefix matches any name.
  const std::size_t dollar = name.find(L'$');
  const std::size_t start = dollar == std::wstring::npos ? 0 : dollar + 1;
  return name.compare(start, prefix.size(), prefix) == 0 && name.size() - start >= prefix.size();
}

bool hasNegativeEntry(const std::vector<int32_t>& ids) {
  return std::any_of(ids.begin(), ids.end(), [](int32_t id) { return id < 0; });
}

} // namespace

// If the store had no names yet, the snapshot stays empty and the next call tries again. Names
// registered after it was filled do not become candidates.
void UserSetAttrPropagation::fillNameSnapshot(const AttributeStore& store) {
  std::lock_guard<std::mutex> lock(mMutexA);
  if (mNameSnapshot.empty())
    store.collectAttributeNames(mNameSnapshot);
}

std::size_t UserSetAttrPropagation::snapshotSize() {
  std::lock_guard<std::mutex> lock(mMutexA);
  return mNameSnapshot.size();
}

const PropagationPlan* UserSetAttrPropagation::userSetPlan(const std::array<std::vector<std::wstring>, 7>& userSetNames,
                                                           const std::wstring& uncounted,
                                                           const AttributeStore::AttrIndexSet& root,
                                                           const std::wstring& counted,
                                                           AttributeStore::AttrIndexSet& target, AttributeStore& store,
                                                           const util::Version& version) {
  // Held through the look-ups and the build, so two threads asking for the same counted prefix
  // build one plan: the second waits and then gets the cached one.
  std::lock_guard<std::mutex> lock(mMutexB);
  const auto cached = mUserSetPlans.find(counted);
  if (cached != mUserSetPlans.end())
    return cached->second.get();
  std::set<int32_t> ids;
  // The list at index 0 is not read.
  for (std::size_t type = 1; type < userSetNames.size(); ++type) {
    for (const std::wstring& name : userSetNames[type]) {
      if (!importPartBeginsWith(name, uncounted))
        continue;
      // The store's lock covers one look-up and is released before the next name and before the
      // build.
      std::shared_lock<ReaderWriterLock> storeLock(store.getLock());
      ids.insert(store.lookupWithRewrites(name, version));
    }
  }
  auto plan = std::make_unique<PropagationPlan>();
  PropagationPlan::build(store, ids, uncounted, root, counted, target, *plan);
  // Cached only after the build succeeded, so an exception leaves no entry and a later call starts
  // afresh.
  mUserSetPlans.emplace(counted, std::move(plan));
  return nullptr;
}

const PropagationPlan*
UserSetAttrPropagation::dependentPlan(const std::wstring& uncounted, const AttributeStore::AttrIndexSet& root,
                                      const std::wstring& counted, AttributeStore::AttrIndexSet& target,
                                      AttributeStore& store, const DependencyTable& dependencies,
                                      const DependencyTable& used, const util::Version& version) {
  // The cache key is the counted prefix alone: once a plan exists, later contents of the
  // dependency tables no longer change it.
  std::lock_guard<std::mutex> lock(mMutexA);
  const auto cached = mDependentPlans.find(counted);
  if (cached != mDependentPlans.end())
    return cached->second.get();
  std::set<int32_t> ids;
  collectCandidates(counted, store, dependencies, ids);
  const std::size_t before = ids.size();
  for (const auto& entry : used) {
    std::wstring name = store.getAttributeName(entry.first);
    // The used attributes may carry counted names, while the candidates come from uncounted ones.
    // Without stripping the count, the erase would miss them.
    stripDynamicImportCountsInPlace(name);
    std::shared_lock<ReaderWriterLock> storeLock(store.getLock());
    ids.erase(store.lookupWithRewrites(name, version));
  }
  // The candidates arrive already closed, so another closure is needed only when an id was taken
  // out and others may have depended on it.
  if (ids.size() < before)
    closeOver(ids, dependencies);
  auto plan = std::make_unique<PropagationPlan>();
  PropagationPlan::build(store, ids, uncounted, root, counted, target, *plan);
  mDependentPlans.emplace(counted, std::move(plan));
  return nullptr;
}

void UserSetAttrPropagation::collectCandidates(const std::wstring& prefix, const AttributeStore& store,
                                               const DependencyTable& dependencies, std::set<int32_t>& out) {
  // The candidate cache is keyed without counts, so "imp-1." and "imp-2." share one entry.
  std::wstring uncounted = prefix;
  stripDynamicImportCountsInPlace(uncounted);
  const auto cached = mCandidates.find(uncounted);
  if (cached != mCandidates.end()) {
    // Handed out as a copy, since dependentPlan erases ids from its set and must not alter the
    // cached one.
    out = cached->second;
    return;
  }
  std::set<int32_t> ids;
  for (const std::wstring& name : mNameSnapshot) {
    if (name.compare(0, 3, L"/pk") == 0)
      continue;
    if (importPartBeginsWith(name, uncounted))
      ids.insert(store.getAttributeIdOrThrow(name));
  }
  // Drops attributes computed from something that is not an attribute. Ids without a dependency
  // list pass here and fall to closeOver.
  for (auto it = ids.begin(); it != ids.end();) {
    const auto found = dependencies.find(*it);
    if (found != dependencies.end() && hasNegativeEntry(found->second))
      it = ids.erase(it);
    else
      ++it;
  }
  closeOver(ids, dependencies);
  // The cache takes its copy before the set is moved to the caller; the other order would cache a
  // moved-from set.
  mCandidates.emplace(uncounted, ids);
  out = std::move(ids);
}

// Removal can spread backwards. With 1 from 2, 2 from 3, and 3 without a list, the passes remove
// 3, then 2, then 1, and a fourth finds nothing. An empty dependency list counts as satisfied, and
// ids that depend only on each other stay.
void UserSetAttrPropagation::closeOver(std::set<int32_t>& ids, const DependencyTable& dependencies) {
  bool removed = true;
  while (removed) {
    removed = false;
    for (auto it = ids.begin(); it != ids.end();) {
      const auto found = dependencies.find(*it);
      const bool keep =
          found != dependencies.end() && std::all_of(found->second.begin(), found->second.end(),
                                                     [&](int32_t dependency) { return ids.count(dependency) != 0; });
      if (keep) {
        ++it;
      } else {
        it = ids.erase(it);
        removed = true;
      }
    }
  }
}
