//===- core/cache/CacheKeys.h - Key tables of the default cache -----------===//
#ifndef VRD_CORE_CACHE_CACHEKEYS_H
#define VRD_CORE_CACHE_CACHEKEYS_H

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vrd {
namespace cache {

struct KeyHash {
  size_t operator()(std::wstring_view key) const noexcept { return std::hash<std::wstring_view>()(key); }
};

struct KeyEqual {
  bool operator()(std::wstring_view a, std::wstring_view b) const noexcept { return a == b; }
};

/// Key to entry id. Looked up by view, so a hit allocates nothing.
using KeyTable = boost::unordered_map<std::wstring, uint64_t, KeyHash, KeyEqual>;

inline KeyTable::iterator findKey(KeyTable& keys, const wchar_t* key) {
  return keys.find(std::wstring_view(key), KeyHash(), KeyEqual());
}

inline KeyTable::const_iterator findKey(const KeyTable& keys, const wchar_t* key) {
  return keys.find(std::wstring_view(key), KeyHash(), KeyEqual());
}

} // namespace cache
} // namespace vrd

#endif // VRD_CORE_CACHE_CACHEKEYS_H
