//===- core/processor/MaterialEditCache.h - Memo of material edits --------===//
//
// Rules set the same material attribute to the same value on many shapes
// that share their incoming material. Building and interning the edited
// material each time is most of such a set's cost, so the result is kept
// per (incoming material, attribute name, value), 64 entries per value
// kind, least recently used out first. Materials are immutable values, so an
// entry never goes stale. One cache per worker thread's run cache; no lock.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_MATERIALEDITCACHE_H
#define VRD_CORE_PROCESSOR_MATERIALEDITCACHE_H

#include "util/Material.h"

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace materialedit {

/// Orders materials by content: own values first, then defaults.
int compareMaterials(const util::Material& a, const util::Material& b);

/// Doubles as memo keys: NaN after every number and equal to NaN, so the
/// order stays strict and weak (a plain < would make NaN equal to all).
int compareValues(double a, double b);
int compareValues(bool a, bool b);
int compareValues(const std::wstring& a, const std::wstring& b);
int compareValues(const std::vector<double>& a, const std::vector<double>& b);
int compareValues(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b);

/// One edit as looked up: the incoming material, the attribute name and the
/// value, all borrowed.
template <typename Value> struct EditView {
  const util::Material& mMaterial;
  const std::wstring& mName;
  const Value& mValue;
};

/// One edit as stored.
template <typename Value> struct Key {
  util::Material mMaterial;
  std::wstring mName;
  Value mValue;

  EditView<Value> view() const { return EditView<Value>{mMaterial, mName, mValue}; }
};

template <typename Value> int compareEdits(const EditView<Value>& a, const EditView<Value>& b) {
  if (const int c = compareMaterials(a.mMaterial, b.mMaterial))
    return c;
  if (const int c = compareValues(a.mName, b.mName))
    return c;
  return compareValues(a.mValue, b.mValue);
}

/// The memo's order, over stored keys and borrowed look-ups alike.
template <typename Value> struct KeyLess {
  using is_transparent = void;
  bool operator()(const Key<Value>& a, const Key<Value>& b) const { return compareEdits(a.view(), b.view()) < 0; }
  bool operator()(const Key<Value>& a, const EditView<Value>& b) const { return compareEdits(a.view(), b) < 0; }
  bool operator()(const EditView<Value>& a, const Key<Value>& b) const { return compareEdits(a, b.view()) < 0; }
};

/// An LRU map of at most kCapacity edits to their resulting materials.
template <typename Value> class Table {
public:
  static constexpr std::size_t kCapacity = 64;

  /// The result of \p edit, made the most recent; null when not cached.
  const util::Material* find(const EditView<Value>& edit) {
    const auto found = mIndex.find(edit);
    if (found == mIndex.end())
      return nullptr;
    mRecency.splice(mRecency.begin(), mRecency, found->second);
    return &found->second->second;
  }

  /// Stores or replaces the result of \p edit as the most recent entry; the
  /// least recently used one goes when the table is full.
  void insert(const EditView<Value>& edit, const util::Material& result) {
    const auto found = mIndex.find(edit);
    if (found != mIndex.end()) {
      found->second->second = result;
      mRecency.splice(mRecency.begin(), mRecency, found->second);
      return;
    }
    if (mIndex.size() >= kCapacity) {
      mIndex.erase(mRecency.back().first);
      mRecency.pop_back();
    }
    mRecency.emplace_front(Key<Value>{edit.mMaterial, edit.mName, edit.mValue}, result);
    mIndex.emplace(mRecency.front().first, mRecency.begin());
  }

  std::size_t size() const { return mIndex.size(); }

private:
  using Entry = std::pair<Key<Value>, util::Material>;
  std::list<Entry> mRecency; ///< most recent first
  std::map<Key<Value>, typename std::list<Entry>::iterator, KeyLess<Value>> mIndex;
};

} // namespace materialedit

class MaterialEditCache {
public:
  materialedit::Table<std::wstring> mStrings;
  materialedit::Table<double> mFloats;
  materialedit::Table<std::vector<double>> mFloatArrays;
  materialedit::Table<bool> mBools;
  /// Key/value lists: keyed by the element strings themselves (two lists
  /// whose strings join to one text are different edits).
  materialedit::Table<std::vector<std::wstring>> mPairs;
};

#endif // VRD_CORE_PROCESSOR_MATERIALEDITCACHE_H
