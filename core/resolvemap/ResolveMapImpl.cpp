//===- core/resolvemap/ResolveMapImpl.cpp - The core's resolve map --------===//
#include "core/resolvemap/ResolveMapImpl.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"
#include "vrdx/URI.h"

#include <locale>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace vrdx {

static void setMapStatus(vrd::Status* stat, vrd::Status value) {
  if (stat != nullptr)
    *stat = value;
}

// The text of a key given by the host. A null key fails with the error that
// making a string of it has always raised.
static std::wstring_view keyText(const wchar_t* key) {
  if (key == nullptr)
    throw std::logic_error("basic_string: construction from null is not valid");
  return key;
}

ResolveMapImpl::ResolveMapImpl(ResolveMapEntries entries, const ResolveMapImpl* downstream)
    : mEntries(std::move(entries)), mDownstream(downstream) {
  mKeysByValue.reserve(mEntries.size());
  mIndex.reserve(mEntries.size());
  for (const auto& entry : mEntries) {
    mKeysByValue.emplace(entry.second, entry.first);
    ValueSlot& slot = mSlots[entry.second];
    mIndex.emplace(entry.first.get(), std::make_pair(&entry.second, &slot));
  }
}

ResolveMapImpl::~ResolveMapImpl() = default;

ResolveMapImpl::Found ResolveMapImpl::findEntry(std::wstring_view key) const {
  // The tables never change, so the walk needs no lock; an own entry hides
  // the downstream map's.
  for (const ResolveMapImpl* map = this; map != nullptr; map = map->mDownstream) {
    auto it = map->mIndex.find(key);
    if (it != map->mIndex.end())
      return Found{map, it->second.first, it->second.second};
  }
  return Found{};
}

const std::shared_ptr<URI>& ResolveMapImpl::uriOf(const Found& entry) const {
  ValueSlot& slot = *entry.mSlot;
  if (!slot.mMade.load(std::memory_order_acquire)) {
    // Made outside the lock; when two threads race, the first to publish
    // wins, so every caller sees one URI object per value.
    std::shared_ptr<URI> made = URI::create(entry.mValue->get());
    std::lock_guard<std::mutex> lock(mMutex);
    if (!slot.mMade.load(std::memory_order_relaxed)) {
      slot.mURI = std::move(made);
      slot.mText = slot.mURI->wstring().c_str();
      slot.mMade.store(true, std::memory_order_release);
    }
  }
  return slot.mURI;
}

std::shared_ptr<URI> ResolveMapImpl::lookupKey(const std::wstring& key) const {
  const Found found = findEntry(key);
  return found.mSlot != nullptr ? found.mMap->uriOf(found) : nullptr;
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
  // Never changes once built.
  if (mKeyListBuilt.load(std::memory_order_acquire))
    return mKeyList;
  // Taken before this map's lock, so no two key-list locks are held at once.
  std::vector<const wchar_t*> list;
  if (mDownstream != nullptr)
    list = mDownstream->keyList();
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mKeyListBuilt.load(std::memory_order_relaxed)) {
    list.reserve(list.size() + mEntries.size());
    for (const auto& entry : mEntries)
      list.push_back(entry.first.get().c_str());
    mKeyList = std::move(list);
    mKeyListBuilt.store(true, std::memory_order_release);
  }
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
    return findEntry(keyText(key)).mSlot != nullptr;
  } catch (...) {
    vrd::statusFromCurrentException("ResolveMapImpl::hasKey", stat);
    return false;
  }
}

vrd::Attributable::PrimitiveType ResolveMapImpl::getType(const wchar_t* key, vrd::Status* stat) const {
  try {
    if (findEntry(keyText(key)).mSlot == nullptr) {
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
    const Found found = findEntry(keyText(key));
    if (found.mSlot == nullptr) {
      setMapStatus(stat, vrd::STATUS_KEY_NOT_FOUND);
      return nullptr;
    }
    setMapStatus(stat, vrd::STATUS_OK);
    // The URI object stays in the cache while the map lives, so its text can
    // be handed out without holding a reference.
    found.mMap->uriOf(found);
    return found.mSlot->mText;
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
