//===- core/resolvemap/ResolveMapImpl.cpp - The core's resolve map --------===//
#include "core/resolvemap/ResolveMapImpl.h"

#include "core/runtime/ErrorFrame.h"
#include "core/runtime/StringBuffer.h"
#include "core/xml/XMLWriter.h"
#include "vrdx/URI.h"

#include <locale>
#include <optional>
#include <ostream>
#include <sstream>

namespace vrdx {

static void setMapStatus(vrd::Status* stat, vrd::Status value) {
  if (stat != nullptr)
    *stat = value;
}

ResolveMapImpl::ResolveMapImpl(ResolveMapEntries entries, const ResolveMapImpl* downstream)
    : mEntries(std::move(entries)), mDownstream(downstream) {
  mKeysByValue.reserve(mEntries.size());
  for (const auto& entry : mEntries)
    mKeysByValue.emplace(entry.second, entry.first);
}

ResolveMapImpl::~ResolveMapImpl() = default;

std::pair<const ResolveMapImpl*, const InternedWString*> ResolveMapImpl::findEntry(const std::wstring& key) const {
  // A key no table holds is in no map: nothing to intern for a miss.
  const std::optional<InternedWString> interned = InternedWString::find(key);
  if (!interned)
    return {nullptr, nullptr};
  // The entry tables never change, so the walk needs no lock; an own entry
  // hides the downstream map's.
  for (const ResolveMapImpl* map = this; map != nullptr; map = map->mDownstream) {
    auto it = map->mEntries.find(*interned);
    if (it != map->mEntries.end())
      return {map, &it->second};
  }
  return {nullptr, nullptr};
}

std::shared_ptr<URI> ResolveMapImpl::uriOfValue(const InternedWString& value) const {
  std::lock_guard<std::mutex> lock(mMutex);
  std::shared_ptr<URI>& uri = mURIs[value];
  if (!uri)
    uri = URI::create(value.get());
  return uri;
}

std::shared_ptr<URI> ResolveMapImpl::lookupKey(const std::wstring& key) const {
  const auto [map, value] = findEntry(key);
  return value != nullptr ? map->uriOfValue(*value) : nullptr;
}

void ResolveMapImpl::collectKeysForURI(const std::shared_ptr<URI>& uri, std::vector<std::wstring>& keys) const {
  if (!uri)
    return;
  if (const std::optional<InternedWString> text = InternedWString::find(uri->wstring())) {
    for (const ResolveMapImpl* map = this; map != nullptr; map = map->mDownstream) {
      auto range = map->mKeysByValue.equal_range(*text);
      for (auto it = range.first; it != range.second; ++it)
        keys.push_back(it->second.get());
    }
  }
  if (keys.empty() && uri->getScheme() == URI::SCHEME_BUILTIN)
    keys.push_back(uri->wstring());
}

const std::vector<const wchar_t*>& ResolveMapImpl::keyList() const {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mKeyListBuilt)
      return mKeyList;
  }
  // Taken before this map's lock, so no two key-list locks are held at once.
  std::vector<const wchar_t*> list;
  if (mDownstream != nullptr)
    list = mDownstream->keyList();
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mKeyListBuilt) {
    list.reserve(list.size() + mEntries.size());
    for (const auto& entry : mEntries)
      list.push_back(entry.first.get().c_str());
    mKeyList = std::move(list);
    mKeyListBuilt = true;
  }
  // Never changes once built.
  return mKeyList;
}

const wchar_t* const* ResolveMapImpl::getKeys(size_t* count, vrd::Status* stat) const {
  try {
    if (count == nullptr) {
      setMapStatus(stat, vrd::STATUS_UNSPECIFIED_ERROR);
      return nullptr;
    }
    const std::vector<const wchar_t*>& list = keyList();
    *count = list.size();
    setMapStatus(stat, vrd::STATUS_OK);
    return list.empty() ? nullptr : list.data();
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::getKeys", stat);
    return nullptr;
  }
}

bool ResolveMapImpl::hasKey(const wchar_t* key, vrd::Status* stat) const {
  try {
    setMapStatus(stat, vrd::STATUS_OK);
    return findEntry(key).second != nullptr;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::hasKey", stat);
    return false;
  }
}

vrd::Attributable::PrimitiveType ResolveMapImpl::getType(const wchar_t* key, vrd::Status* stat) const {
  try {
    if (findEntry(key).second == nullptr) {
      setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
      return PT_UNDEFINED;
    }
    setMapStatus(stat, vrd::STATUS_OK);
    return PT_STRING;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::getType", stat);
    return PT_UNDEFINED;
  }
}

const wchar_t* ResolveMapImpl::getString(const wchar_t* key, vrd::Status* stat) const {
  try {
    const std::shared_ptr<URI> uri = lookupKey(key);
    if (!uri) {
      setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
      return nullptr;
    }
    setMapStatus(stat, vrd::STATUS_OK);
    // The URI object stays in the cache while the map lives.
    return uri->wstring().c_str();
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::getString", stat);
    return nullptr;
  }
}

bool ResolveMapImpl::getBool(const wchar_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return false;
}

int32_t ResolveMapImpl::getInt(const wchar_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return 0;
}

double ResolveMapImpl::getFloat(const wchar_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return 0.0;
}

const bool* ResolveMapImpl::getBoolArray(const wchar_t*, size_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return nullptr;
}

const int32_t* ResolveMapImpl::getIntArray(const wchar_t*, size_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return nullptr;
}

const double* ResolveMapImpl::getFloatArray(const wchar_t*, size_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return nullptr;
}

const wchar_t* const* ResolveMapImpl::getStringArray(const wchar_t*, size_t*, vrd::Status* stat) const {
  setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
  return nullptr;
}

// The candidates for the compiled rule file among the keys of getKeys: keys
// ending in ".srb" without "$", or else the one key ending in ".srb" if there
// is exactly one. False when getKeys reported a failure through \p stat.
static bool findSRBCandidates(const vrd::ResolveMap& map, vrd::Status* stat, std::vector<const wchar_t*>& plain) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count, stat);
  if (stat != nullptr && *stat != vrd::STATUS_OK)
    return false;
  static const std::wstring suffix = L".srb";
  std::vector<const wchar_t*> all;
  for (size_t i = 0; i < count; ++i) {
    const std::wstring_view key(keys[i]);
    if (key.size() < suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    all.push_back(keys[i]);
    if (key.find(L'$') == std::wstring_view::npos)
      plain.push_back(keys[i]);
  }
  if (plain.empty() && all.size() == 1)
    plain = all;
  return true;
}

const wchar_t* ResolveMapImpl::findSRBKey(vrd::Status* stat) const {
  try {
    std::vector<const wchar_t*> candidates;
    if (!findSRBCandidates(*this, stat, candidates))
      return nullptr;
    if (candidates.size() == 1) {
      setMapStatus(stat, vrd::STATUS_OK);
      return candidates.front();
    }
    setMapStatus(stat, candidates.empty() ? vrd::STATUS_NO_SRB_FOUND : vrd::STATUS_MORE_THAN_ONE_SRB_FOUND);
    return nullptr;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::findSRBKey", stat);
    return nullptr;
  }
}

const wchar_t** ResolveMapImpl::findSRBKeys(const wchar_t** result, size_t* resultSize, vrd::Status* stat) const {
  try {
    std::vector<const wchar_t*> candidates;
    if (!findSRBCandidates(*this, stat, candidates))
      return nullptr;
    if (candidates.empty()) {
      setMapStatus(stat, vrd::STATUS_NO_SRB_FOUND);
      *resultSize = 0;
      return result;
    }
    const size_t capacity = *resultSize;
    setMapStatus(stat, capacity < candidates.size() ? vrd::STATUS_BUFFER_TO_SMALL : vrd::STATUS_OK);
    std::copy_n(candidates.begin(), std::min(capacity, candidates.size()), result);
    *resultSize = candidates.size();
    return result;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::findSRBKeys", stat);
    *resultSize = 0;
    return result;
  }
}

void ResolveMapImpl::writeXML(std::ostream& os, const ResolveMapEntries& entries, const ResolveMapImpl* downstream) {
  if (downstream != nullptr) {
    os << "<DownstreamResolveMap>\n";
    downstream->writeXML(os);
    os << std::endl;
    os << "\n</DownstreamResolveMap>\n";
  }
  os << "<ResolveMap>";
  for (const auto& entry : entries)
    writeXMLAttributeString(os, entry.first.get().c_str(), entry.second.get().c_str());
  os << "\n</ResolveMap>";
}

char* ResolveMapImpl::toXML(char* result, size_t* resultSize, vrd::Status* stat) const {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    writeXML(os);
    return vrd::copyToStringBuffer(os.str(), result, resultSize, stat);
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::toXML", stat);
    return result;
  }
}

std::shared_ptr<URI> ResolveMapImpl::resolveKey(const std::wstring& key) const {
  return lookupKey(key);
}

std::vector<std::wstring> ResolveMapImpl::getKeysForURI(const std::shared_ptr<URI>& uri) const {
  std::vector<std::wstring> keys;
  collectKeysForURI(uri, keys);
  return keys;
}

std::shared_ptr<URI> ResolveMap::resolveKeyWithURIFallback(const ResolveMap* map, const std::wstring& key) {
  if (map != nullptr) {
    if (std::shared_ptr<URI> uri = map->resolveKey(key))
      return uri;
  }
  return URI::create(key);
}

} // namespace vrdx
