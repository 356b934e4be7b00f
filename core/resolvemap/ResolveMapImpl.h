//===- core/resolvemap/ResolveMapImpl.h - The core's resolve map ----------===//
#ifndef VRD_CORE_RESOLVEMAP_RESOLVEMAPIMPL_H
#define VRD_CORE_RESOLVEMAP_RESOLVEMAPIMPL_H

#include "core/resolvemap/KeySearch.h"
#include "core/uri/InternedString.h"
#include "vrdx/ResolveMap.h"

#include <atomic>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vrdx {

/// Interned key -> interned value text (as given, unparsed).
using ResolveMapEntries = std::unordered_map<InternedWString, InternedWString, InternedWStringHash>;

/// The one implementation of resolve maps in the core: a fixed table of
/// entries over an optional downstream map, with the parsed URIs, the key list
/// and the key searches made on demand and kept.
///
/// Thread-safe. Key look-ups take no lock once the value's URI is made: the
/// entry tables never change, and a made URI is published once and never
/// replaced. Locks: making a URI and building the key list take one mutex
/// (A), the search cache another (B); a search holds B of its map and takes
/// A of this or a downstream map, never the reverse.
class ResolveMapImpl final : public ResolveMap {
public:
  /// Maximum number of searches kept per map.
  static constexpr size_t kSearchCacheCapacity = 64;

  /// Takes over \p entries. \p downstream (may be null) is not owned and must
  /// outlive this map.
  ResolveMapImpl(ResolveMapEntries entries, const ResolveMapImpl* downstream);
  ~ResolveMapImpl() override;

  ResolveMapImpl(const ResolveMapImpl&) = delete;
  ResolveMapImpl& operator=(const ResolveMapImpl&) = delete;

  // vrd::Object
  char* toXML(char* result, size_t* resultSize, vrd::Status* stat = nullptr) const override;

  // vrd::Attributable: a resolve map holds only strings.
  const wchar_t* const* getKeys(size_t* count, vrd::Status* stat = nullptr) const override;
  bool hasKey(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  PrimitiveType getType(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  bool getBool(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  int32_t getInt(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  double getFloat(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  const wchar_t* getString(const wchar_t* key, vrd::Status* stat = nullptr) const override;
  const bool* getBoolArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override;
  const int32_t* getIntArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override;
  const double* getFloatArray(const wchar_t* key, size_t* count = nullptr, vrd::Status* stat = nullptr) const override;
  const wchar_t* const* getStringArray(const wchar_t* key, size_t* count = nullptr,
                                       vrd::Status* stat = nullptr) const override;

  // vrd::ResolveMap
  wchar_t* searchKey(const wchar_t* project, const wchar_t* query, wchar_t* result, size_t* resultSize,
                     vrd::Status* stat = nullptr) const override;
  const wchar_t* findSRBKey(vrd::Status* stat = nullptr) const override;
  const wchar_t** findSRBKeys(const wchar_t** result, size_t* resultSize, vrd::Status* stat = nullptr) const override;

  // vrdx::ResolveMap
  std::shared_ptr<URI> resolveKey(const std::wstring& key) const override;
  std::vector<std::wstring> getKeysForURI(const std::shared_ptr<URI>& uri) const override;
  std::wstring searchKey(const std::wstring& project, const std::wstring& query) const override;

  /// The URI of \p key: the own entry first, else the downstream map's. Empty
  /// when no map of the chain holds the key; otherwise the one cached URI
  /// object of the value (possibly not valid).
  std::shared_ptr<URI> lookupKey(const std::wstring& key) const;

  /// Appends to \p keys every key of this map, then of the downstream chain,
  /// whose stored value is exactly the text of \p uri; when none is found and
  /// \p uri is a "builtin" URI, its text.
  void collectKeysForURI(const std::shared_ptr<URI>& uri, std::vector<std::wstring>& keys) const;

  /// The keys of the chain matching \p query in the context of \p project,
  /// from the search cache when this search was made before. Throws
  /// std::runtime_error for a term that makes an invalid regular expression
  /// (nothing is cached then).
  KeySearchResult searchKeys(const std::wstring& project, const std::wstring& query) const;
  /// The joined text of searchKeys.
  std::shared_ptr<const std::wstring> searchKeysJoined(const std::wstring& project, const std::wstring& query) const;
  /// Inserts the matches of the downstream chain, then of this map, into
  /// \p result. Takes no search-cache lock.
  void searchKeysInto(const std::wstring& project, const std::wstring& query, KeySearchResultSet& result) const;

  /// The own entries (not those of the downstream chain).
  const ResolveMapEntries& entries() const { return mEntries; }
  /// The downstream map or null.
  const ResolveMapImpl* downstream() const { return mDownstream; }

  /// Writes the XML description (downstream part, then the own entries with
  /// their stored values).
  void writeXML(std::ostream& os) const { writeXML(os, mEntries, mDownstream); }
  /// The description a map over \p entries and \p downstream (may be null)
  /// would write, without making the map.
  static void writeXML(std::ostream& os, const ResolveMapEntries& entries, const ResolveMapImpl* downstream);

private:
  using SearchKey = std::pair<std::wstring, std::wstring>;
  struct CachedSearch {
    SearchKey mKey;
    KeySearchResult mResult;
  };

  // One per distinct value: the value's URI, made on first use.
  struct ValueSlot {
    std::atomic<bool> mMade{false}; // set once mURI and mText are final
    std::shared_ptr<URI> mURI;
    const wchar_t* mText = nullptr; // the URI's text, read by getString
  };
  struct Found {
    const ResolveMapImpl* mMap = nullptr;
    const InternedWString* mValue = nullptr;
    ValueSlot* mSlot = nullptr;
  };

  /// The first map of the chain that holds \p key with its value there; all
  /// null when none does.
  Found findEntry(std::wstring_view key) const;
  /// The URI of an entry found in this map; stays valid while the map lives.
  const std::shared_ptr<URI>& uriOf(const Found& entry) const;
  const std::vector<const wchar_t*>& keyList() const;
  void replaceRelativeKeysByURI(KeySearchResultSet& result) const;

  const ResolveMapEntries mEntries;
  std::unordered_multimap<InternedWString, InternedWString, InternedWStringHash> mKeysByValue;
  const ResolveMapImpl* const mDownstream;
  // Node-based, so slot addresses stay put.
  mutable std::unordered_map<InternedWString, ValueSlot, InternedWStringHash> mSlots;
  // Key text (viewing the interned key of mEntries) -> its entry and slot:
  // found by the caller's text, without interning it.
  std::unordered_map<std::wstring_view, std::pair<const InternedWString*, ValueSlot*>> mIndex;

  mutable std::mutex mMutex; // lock A
  mutable std::atomic<bool> mKeyListBuilt{false};
  mutable std::vector<const wchar_t*> mKeyList;

  mutable std::mutex mSearchMutex;              // lock B
  mutable std::list<CachedSearch> mSearchOrder; // most recently used first
  mutable std::map<SearchKey, std::list<CachedSearch>::iterator> mSearchIndex;
};

} // namespace vrdx

#endif // VRD_CORE_RESOLVEMAP_RESOLVEMAPIMPL_H
