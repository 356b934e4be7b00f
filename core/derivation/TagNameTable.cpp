//===- core/derivation/TagNameTable.cpp - Tag components as numbers -------===//
#include "core/derivation/TagNameTable.h"

#include <mutex>

// Only the source needs locking, as no other thread can see the new table yet. Ids carry over
// unchanged.
TagNameTable::TagNameTable(const TagNameTable& other) {
  std::shared_lock<std::shared_mutex> lock(other.mLock);
  mIds = other.mIds;
  mTexts = other.mTexts;
}

uint32_t TagNameTable::intern(const std::wstring& text) {
  {
    // Known texts need just the shared lock, so such lookups can run in parallel.
    std::shared_lock<std::shared_mutex> lock(mLock);
    const auto found = mIds.find(text);
    if (found != mIds.end())
      return found->second;
  }
  std::unique_lock<std::shared_mutex> lock(mLock);
  // Another thread may have entered the text between the two locks.
  const auto found = mIds.find(text);
  if (found != mIds.end())
    return found->second;
  // An id is the text's position in mTexts: the first text gets 0, the next 1.
  const auto id = static_cast<uint32_t>(mTexts.size());
  mTexts.push_back(std::make_shared<const std::wstring>(text));
  mIds.emplace(text, id);
  return id;
}

std::wstring TagNameTable::toString(const util::Tag& tag) const {
  std::wstring out;
  if (tag.size() < 2)
    return out;
  std::shared_lock<std::shared_mutex> lock(mLock);
  // Element 0 is skipped. With texts "a" and "b", tag {7, 0, 9, 1} gives "a..b", since the unknown
  // id 9 adds nothing between its dots.
  for (std::size_t k = 1; k < tag.size(); ++k) {
    if (k > 1)
      out += L'.';
    if (tag[k] < mTexts.size())
      out += *mTexts[tag[k]];
  }
  return out;
}

std::shared_ptr<const std::wstring> TagNameTable::text(uint32_t id) const {
  std::shared_lock<std::shared_mutex> lock(mLock);
  // Null for an unknown id; otherwise the result shares ownership and outlives the lock.
  return id < mTexts.size() ? mTexts[id] : nullptr;
}

std::size_t TagNameTable::size() const {
  std::shared_lock<std::shared_mutex> lock(mLock);
  return mTexts.size();
}
