//===- util/materials/MaterialMap.cpp - Typed value tables of value sets --===//
#include "util/Material.h"

#include "util/HashCombine.h"
#include "util/materials/MaterialHashing.h"

#include <algorithm>
#include <cstring>

namespace util {
namespace detail {

// Element and key hashes, equality and order of the six element kinds.
static uint64_t hashOf(uint64_t key) {
  return key;
}
static uint64_t hashOf(uint8_t value) {
  return value;
}
static uint64_t hashOf(int32_t value) {
  // Sign-extends first, so -1 becomes 64 one bits.
  return static_cast<uint64_t>(static_cast<int64_t>(value));
}
static uint64_t hashOf(double value) {
  // elementEqual holds -0.0 and 0.0 equal, so both must hash alike or operator== would reject the
  // pair on mHash.
  const double normalised = value + 0.0; // -0.0 hashes as 0.0
  uint64_t bits;
  std::memcpy(&bits, &normalised, sizeof(bits));
  return bits;
}
static uint64_t hashOf(const std::wstring& value) {
  return hashWideString(value);
}
static uint64_t hashOfAddress(const void* pointer) {
  const auto a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
  return a + (a >> 3);
}
// By name, not by address: material order follows the hash, and an address
// differs from run to run with the threads that loaded the texture.
static uint64_t hashOf(const std::shared_ptr<const Texture>& value) {
  // The + 1 keeps a name whose hash is 0 apart from null. Two textures of one name share a hash;
  // elementEqual still tells them apart by pointer.
  return value ? hashWideString(value->getName()) + 1 : 0;
}
static uint64_t hashOf(void* value) {
  return hashOfAddress(value);
}

template <typename V> static bool elementEqual(const V& a, const V& b) {
  return a == b;
}
template <typename V> static bool elementLess(const V& a, const V& b) {
  return a < b;
}
static bool elementLess(const std::shared_ptr<const Texture>& a, const std::shared_ptr<const Texture>& b) {
  return std::less<const Texture*>()(a.get(), b.get());
}
static bool elementLess(void* a, void* b) {
  return std::less<void*>()(a, b);
}

// Appends a run of count elements and records it as (start, count). The key must not be in the
// index yet: emplace would keep the old run while mData still grew.
template <typename K, typename V> void MaterialContainer::Map<K, V>::addKey(const K& key, uint64_t count) {
  mIndex.emplace(key, std::make_pair(static_cast<uint64_t>(mData.size()), count));
  mData.resize(mData.size() + count);
}

// Makes the run of key at least count long and does not shorten a longer one. With 2 stored, count
// 4 and fillCount 3, elements 0 and 1 are kept, 2 comes from fill and 3 stays value-initialised.
template <typename K, typename V>
void MaterialContainer::Map<K, V>::grow(const K& key, uint64_t count, const V* fill, uint64_t fillCount) {
  auto found = mIndex.find(key);
  if (found == mIndex.end()) {
    addKey(key, 0);
    found = mIndex.find(key);
  }
  // References into the index entry, so the assignments at the end redirect the key to its new
  // run.
  auto& [start, stored] = found->second;
  if (stored >= count)
    return;
  // A new run at the end: the old elements stay behind unused, which hash,
  // equality and order never see.
  const uint64_t newStart = mData.size();
  mData.resize(newStart + count);
  for (uint64_t i = 0; i < stored; ++i)
    mData[newStart + i] = mData[start + i];
  for (uint64_t i = stored; i < count && i < fillCount; ++i)
    mData[newStart + i] = fill[i];
  start = newStart;
  stored = count;
}

// Writes the first count elements; a longer stored run keeps its tail and length, so setting 2
// values over 4 leaves elements 2 and 3. With rehash false, updateHash has to run before the map
// is compared, as operator== goes by mHash.
template <typename K, typename V>
void MaterialContainer::Map<K, V>::set(const K& key, const V* values, uint64_t count, bool rehash) {
  grow(key, count);
  const uint64_t start = mIndex.find(key)->second.first;
  std::copy(values, values + count, mData.begin() + static_cast<std::ptrdiff_t>(start));
  if (rehash)
    updateHash();
}

// An absent key gives null and leaves count untouched. The pointer can go stale once grow or
// addKey resizes mData.
template <typename K, typename V> const V* MaterialContainer::Map<K, V>::find(const K& key, uint64_t* count) const {
  const auto found = mIndex.find(key);
  if (found == mIndex.end())
    return nullptr;
  if (count != nullptr)
    *count = found->second.second;
  return mData.data() + found->second.first;
}

// Writes through this pointer do not reach mHash; updateHash has to follow them.
template <typename K, typename V> V* MaterialContainer::Map<K, V>::findMutable(const K& key, uint64_t* count) {
  return const_cast<V*>(static_cast<const Map*>(this)->find(key, count));
}

// Folds key, run length and elements in index order: a run (3, 4) under key 7 contributes 7, 2, 3,
// 4. Start offsets stay out, so maps that grew differently but hold the same contents hash alike.
template <typename K, typename V> void MaterialContainer::Map<K, V>::updateHash() {
  uint64_t h = 0;
  for (const auto& [key, run] : mIndex) {
    h = hashCombine(h, hashOf(key));
    h = hashCombine(h, run.second);
    for (uint64_t i = 0; i < run.second; ++i)
      h = hashCombine(h, hashOf(mData[run.first + i]));
  }
  mHash = h;
}

template <typename K, typename V> bool MaterialContainer::Map<K, V>::operator==(const Map& other) const {
  if (this == &other)
    return true;
  if (mHash != other.mHash || mIndex.size() != other.mIndex.size())
    return false;
  for (auto a = mIndex.begin(), b = other.mIndex.begin(); a != mIndex.end(); ++a, ++b) {
    if (a->first != b->first || a->second.second != b->second.second)
      return false;
    for (uint64_t i = 0; i < a->second.second; ++i)
      if (!elementEqual(mData[a->second.first + i], other.mData[b->second.first + i]))
        return false;
  }
  return true;
}

// Fewer keys come first; then the first differing key, run length or element decides. Under one
// key, (1, 5) precedes (1, 7), and (9) precedes both because it is shorter.
template <typename K, typename V> bool MaterialContainer::Map<K, V>::operator<(const Map& other) const {
  if (mIndex.size() != other.mIndex.size())
    return mIndex.size() < other.mIndex.size();
  for (auto a = mIndex.begin(), b = other.mIndex.begin(); a != mIndex.end(); ++a, ++b) {
    if (a->first != b->first)
      return a->first < b->first;
    if (a->second.second != b->second.second)
      return a->second.second < b->second.second;
    for (uint64_t i = 0; i < a->second.second; ++i) {
      const V& x = mData[a->second.first + i];
      const V& y = other.mData[b->second.first + i];
      if (elementLess(x, y))
        return true;
      if (elementLess(y, x))
        return false;
    }
  }
  return false;
}

// The member bodies are defined in this source file, so a further element type needs its own
// instantiation here.
template class MaterialContainer::Map<uint64_t, uint8_t>;
template class MaterialContainer::Map<uint64_t, int32_t>;
template class MaterialContainer::Map<uint64_t, double>;
template class MaterialContainer::Map<uint64_t, std::wstring>;
template class MaterialContainer::Map<uint64_t, std::shared_ptr<const Texture>>;
template class MaterialContainer::Map<std::wstring, void*>;

} // namespace detail
} // namespace util
