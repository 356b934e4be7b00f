//===- core/attributestore/AttributeStore.h - Attribute values of a derivation ===//
//
// Every attribute value of one derivation is stored once, in append-only
// lists per type; a shape holds only a shared AttrIndexSet saying which
// stored value is its value of each attribute. Copying a shape copies the
// pointer; setting an attribute copies the set once. Names get ids and types
// in the same store, under the same reader/writer lock: shared for reads,
// exclusive for registration and writes. A writer takes the lock once for the
// whole sequence of registering, copying the set and appending the value.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ATTRIBUTESTORE_ATTRIBUTESTORE_H
#define VRD_CORE_ATTRIBUTESTORE_ATTRIBUTESTORE_H

#include "core/attributestore/AttributeType.h"
#include "core/attributestore/ReaderWriterLock.h"
#include "core/values/Array.h"

#include "util/Version.h"

#include <tsl/ordered_map.h>

#include <array>
#include <cstdint>
#include <memory>
#include <shared_mutex> // std::shared_lock over getLock()
#include <string>
#include <vector>

class AttributeStore {
public:
  /// Which stored value is a shape's value of each attribute: per type code
  /// 1 to 6 a list whose entry s (the slot of an attribute in that type) is
  /// a position in the store's values of that type, or -1 for none. A list
  /// may be shorter than the type's slot count; missing entries mean -1.
  /// Never changed once a shape holds it: writers fill a fresh copy.
  class AttrIndexSet {
  public:
    std::vector<int32_t>& list(int32_t type) { return mLists[type - 1]; }
    const std::vector<int32_t>& list(int32_t type) const { return mLists[type - 1]; }

  private:
    std::array<std::vector<int32_t>, ATTRIBUTE_TYPE_COUNT> mLists;
  };
  using AttrIndexSetPtr = std::shared_ptr<const AttrIndexSet>;

  AttributeStore() = default;
  AttributeStore(const AttributeStore&) = delete;
  AttributeStore& operator=(const AttributeStore&) = delete;

  /// The store's one reader/writer lock. Functions below say whether they
  /// take it or expect the caller to hold it; it is not recursive.
  ReaderWriterLock& getLock() const { return mLock; }

  // Name registry.

  /// The id of \p name; a new name gets the next id (1, 2, ...) with type
  /// \p type. A known name keeps its id and first type. Caller holds the lock
  /// exclusively.
  int32_t getAttributeId(const std::wstring& name, int32_t type);
  /// The id of \p name, 0 when unknown. Caller holds the lock. \p hash, when
  /// given, is std::hash<std::wstring> of the name, computed once by a caller
  /// that looks the name up in other tables as well.
  int32_t findAttributeId(const std::wstring& name) const;
  int32_t findAttributeId(const std::wstring& name, std::size_t hash) const;
  /// Takes the lock shared. Throws util::RuntimeErrorST "name not found".
  int32_t getAttributeIdOrThrow(const std::wstring& name) const;
  /// Takes the lock shared. Throws util::RuntimeErrorST "id not found".
  std::wstring getAttributeName(int32_t id) const;
  /// The type \p name was registered with, 0 when unknown. Takes the lock
  /// shared.
  int32_t getAttributeType(const std::wstring& name) const;
  /// The same; the caller holds the lock.
  int32_t findAttributeType(const std::wstring& name) const;
  /// Appends every registered name in registration order. Takes the lock
  /// exclusively.
  void collectAttributeNames(std::vector<std::wstring>& names) const;
  /// The id of \p name, else of the first name rewrite (AttribNameUtils) for
  /// a rule file of \p version that applies and is registered; the search
  /// ends at a rewrite that does not apply. Throws util::RuntimeErrorST
  /// "name not found". Caller holds the lock.
  int32_t lookupWithRewrites(const std::wstring& name, const util::Version& version) const;

  // Writing: the caller holds the lock exclusively and passes the list of a
  // fresh copy of the shape's set. The value is appended and the list's
  // entry for \p id pointed at it; an id without a slot in the type gets the
  // next one.

  void setBool(std::vector<int32_t>& list, int32_t id, bool value);
  void setFloat(std::vector<int32_t>& list, int32_t id, double value);
  void addValue(std::vector<int32_t>& list, int32_t id, const GC::StringPtr& value);
  void addValue(std::vector<int32_t>& list, int32_t id, const GC::BoolArrayPtr& value);
  void addValue(std::vector<int32_t>& list, int32_t id, const GC::FloatArrayPtr& value);
  void addValue(std::vector<int32_t>& list, int32_t id, const GC::StringArrayPtr& value);
  /// Points the entry for \p id in \p list (of type \p type) at the stored
  /// value \p position, appending nothing.
  void setValueIndex(int32_t type, std::vector<int32_t>& list, int32_t id, int32_t position);
  /// Registers \p name as a string, copies \p set (null counts as empty),
  /// adds \p value to the copy and answers it. Takes the lock exclusively.
  AttrIndexSetPtr setString(const AttrIndexSetPtr& set, const std::wstring& name, const GC::StringPtr& value);

  // Reading.

  /// The slot of \p id in type \p type, or -1. Caller holds the lock.
  int32_t slotOf(int32_t type, int32_t id) const;
  /// The position of the shape's value of \p name in the values of the
  /// name's registered type, or -1 when the name is unknown, has no slot there
  /// or the set no entry. \p id receives the name's id (0 when unknown).
  /// Takes the lock shared.
  int32_t lookupValueIndex(const AttrIndexSet& set, const std::wstring& name, int32_t& id) const;

  /// The stored value at \p position (shared pointers are copied). Take the
  /// lock shared. Throws std::out_of_range "attribute value position 12 out
  /// of range (FLOAT, 3 values)" for a position that is not in the list:
  /// positions reach rules as numbers and come back from them.
  bool getBool(int32_t position) const;
  double getFloat(int32_t position) const;
  GC::StringPtr getString(int32_t position) const;
  GC::BoolArrayPtr getBoolArray(int32_t position) const;
  GC::FloatArrayPtr getFloatArray(int32_t position) const;
  GC::StringArrayPtr getStringArray(int32_t position) const;

  /// The shape's value of \p id (the id of \p name, 0 when unknown) in the
  /// type, else of the first name rewrite that applies and has a value; the
  /// search ends at a rewrite that does not apply. Caller holds the lock
  /// shared. \p value is set only when found.
  bool findBool(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                bool& value) const;
  bool findFloat(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                 double& value) const;
  bool findString(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                  GC::StringPtr& value) const;
  bool findBoolArray(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                     GC::BoolArrayPtr& value) const;
  bool findFloatArray(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                      GC::FloatArrayPtr& value) const;
  bool findStringArray(const AttrIndexSet& set, int32_t id, const std::wstring& name, const util::Version& version,
                       GC::StringArrayPtr& value) const;

  /// The number of stored values of \p type. Caller holds the lock.
  size_t getValueCount(int32_t type) const;

private:
  struct Entry {
    int32_t id;
    int32_t type;
  };
  /// Slots of one type. Ids are dense from 1, so the id-to-slot map is an
  /// array indexed by id.
  struct Slots {
    std::vector<int32_t> byId; // -1: no slot
    int32_t count = 0;
  };

  /// The set's entry for \p id in \p type, or -1.
  int32_t positionOf(const AttrIndexSet& set, int32_t type, int32_t id) const;
  /// Steps shared by appending and repointing: \p position becomes the
  /// list's entry for \p id, giving the id a slot when it has none.
  void pointEntry(int32_t type, std::vector<int32_t>& list, int32_t id, int32_t position);
  /// The position found for \p id or the rewrites of \p name, or -1.
  int32_t findPosition(const AttrIndexSet& set, int32_t type, int32_t id, const std::wstring& name,
                       const util::Version& version) const;
  template <typename T> const T& valueAt(const std::vector<T>& values, int32_t type, int32_t position) const;
  template <typename T> int32_t append(std::vector<T>& values, const T& value);
  bool boolAt(int32_t position) const;
  template <typename T>
  bool findValue(const std::vector<T>& values, int32_t type, const AttrIndexSet& set, int32_t id,
                 const std::wstring& name, const util::Version& version, T& value) const;

  mutable ReaderWriterLock mLock;
  tsl::ordered_map<std::wstring, Entry> mNames;
  std::vector<std::wstring> mIdNames; // name of id i at i - 1
  int32_t mNextId = 1;
  std::array<Slots, ATTRIBUTE_TYPE_COUNT> mSlots;
  std::vector<bool> mBools;
  std::vector<double> mFloats;
  std::vector<GC::StringPtr> mStrings;
  std::vector<GC::BoolArrayPtr> mBoolArrays;
  std::vector<GC::FloatArrayPtr> mFloatArrays;
  std::vector<GC::StringArrayPtr> mStringArrays;
};

#endif // VRD_CORE_ATTRIBUTESTORE_ATTRIBUTESTORE_H
