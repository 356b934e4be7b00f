//===- core/attributestore/AttributeStore.cpp - Attribute values of a derivation ===//
#include "core/attributestore/AttributeStore.h"

#include "core/attributestore/AttribNameUtils.h"

#include "util/RuntimeErrorST.h"

#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <string>

// Stores attribute values in one growing vector per type and finds a shape's value in steps: name
// to id, id to a slot in the type, slot to a position in the shape's set, position to the value.
// Writers register the name, append the value and point the entry of a copied set at it. Methods
// that lock mLock themselves must not be called with it held; the others rely on the caller's
// lock. Positions stay valid because values are added but not removed. This check guards the type
// codes that index the slot array.
static bool isValueType(int32_t type) {
  return type >= ATTRIBUTE_BOOL && type <= ATTRIBUTE_STRING_ARRAY;
}

// The first name gets id 1, the second id 2. For a known name try_emplace changes nothing, so the
// type passed in is ignored.
int32_t AttributeStore::getAttributeId(const std::wstring& name, int32_t type) {
  const auto [it, inserted] = mNames.try_emplace(name, Entry{mNextId, type});
  if (inserted) {
    // The push and the increment belong together: they keep mIdNames.size() equal to mNextId - 1,
    // on which getAttributeName relies.
    mIdNames.push_back(name);
    ++mNextId;
  }
  return it->second.id;
}

int32_t AttributeStore::getAttributeIdOrThrow(const std::wstring& name) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  const auto it = mNames.find(name);
  if (it == mNames.end())
    throw util::RuntimeErrorST("name not found");
  return it->second.id;
}

std::wstring AttributeStore::getAttributeName(int32_t id) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  // The sign is tested before the cast, which would turn a negative id into a huge index. With
  // three names, ids 1 to 3 pass while 0 and 4 throw.
  if (id < 1 || static_cast<size_t>(id) > mIdNames.size())
    throw util::RuntimeErrorST("id not found");
  return mIdNames[static_cast<size_t>(id) - 1];
}

int32_t AttributeStore::findAttributeId(const std::wstring& name) const {
  const auto it = mNames.find(name);
  return it == mNames.end() ? 0 : it->second.id;
}

// The hash must be the one the map would compute itself; with another one a registered name can be
// missed.
int32_t AttributeStore::findAttributeId(const std::wstring& name, std::size_t hash) const {
  const auto it = mNames.find(name, hash);
  return it == mNames.end() ? 0 : it->second.id;
}

int32_t AttributeStore::getAttributeType(const std::wstring& name) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return findAttributeType(name);
}

int32_t AttributeStore::findAttributeType(const std::wstring& name) const {
  const auto it = mNames.find(name);
  return it == mNames.end() ? ATTRIBUTE_NONE : it->second.type;
}

void AttributeStore::collectAttributeNames(std::vector<std::wstring>& names) const {
  std::unique_lock<ReaderWriterLock> lock(mLock);
  names.reserve(names.size() + mNames.size());
  // The ordered map iterates in insertion order, and as names are not erased, this is also the
  // order of the ids.
  for (const auto& entry : mNames)
    names.push_back(entry.first);
}

// For "a$b.c" and version 1.1 this tries "a$b.c", then "b.c", then "c". For version 1.2 the second
// rewrite refuses and the search ends after "b.c". A name without "$" ends it at the first
// rewrite.
int32_t AttributeStore::lookupWithRewrites(const std::wstring& name, const util::Version& version) const {
  auto it = mNames.find(name);
  if (it != mNames.end())
    return it->second.id;
  std::wstring rewritten;
  for (const AttribNameUtils::Rewrite rewrite : AttribNameUtils::REWRITES) {
    if (!rewrite(name, rewritten, version))
      break;
    it = mNames.find(rewritten);
    if (it != mNames.end())
      return it->second.id;
  }
  throw util::RuntimeErrorST("name not found");
}

int32_t AttributeStore::slotOf(int32_t type, int32_t id) const {
  // The type is checked before it is used as an index. Id 0, the answer for unknown names, passes
  // but finds no slot, since registered ids start at 1.
  if (!isValueType(type) || id < 0)
    return -1;
  const std::vector<int32_t>& byId = mSlots[type - 1].byId;
  return static_cast<size_t>(id) < byId.size() ? byId[static_cast<size_t>(id)] : -1;
}

int32_t AttributeStore::positionOf(const AttrIndexSet& set, int32_t type, int32_t id) const {
  const int32_t slot = slotOf(type, id);
  // Returning here also keeps an invalid type away from set.list, which does not check its
  // argument.
  if (slot < 0)
    return -1;
  const std::vector<int32_t>& list = set.list(type);
  // A set filled before this slot was handed out has a shorter list, which simply means that it
  // has no value.
  return static_cast<size_t>(slot) < list.size() ? list[static_cast<size_t>(slot)] : -1;
}

// Example: the type has 2 slots, the list is empty and id 7 has none. The list grows to 2 entries
// of -1, id 7 gets slot 2, byId grows to 8 entries, the list to 3, and list[2] receives the
// position.
void AttributeStore::pointEntry(int32_t type, std::vector<int32_t>& list, int32_t id, int32_t position) {
  Slots& slots = mSlots[type - 1];
  // Covers every slot handed out so far, so that the write at the end stays in bounds for an id
  // that already has one.
  if (list.size() < static_cast<size_t>(slots.count))
    list.resize(static_cast<size_t>(slots.count), -1);
  int32_t slot = slotOf(type, id);
  if (slot < 0) {
    slot = slots.count++;
    if (slots.byId.size() <= static_cast<size_t>(id))
      slots.byId.resize(static_cast<size_t>(id) + 1, -1);
    // The slot belongs to the store, not to this list: from now on it holds for this id in all
    // sets.
    slots.byId[static_cast<size_t>(id)] = slot;
    if (list.size() <= static_cast<size_t>(slot))
      list.resize(static_cast<size_t>(slot) + 1, -1);
  }
  list[static_cast<size_t>(slot)] = position;
}

template <typename T> int32_t AttributeStore::append(std::vector<T>& values, const T& value) {
  values.push_back(value);
  return static_cast<int32_t>(values.size() - 1);
}

void AttributeStore::setBool(std::vector<int32_t>& list, int32_t id, bool value) {
  mBools.push_back(value);
  pointEntry(ATTRIBUTE_BOOL, list, id, static_cast<int32_t>(mBools.size() - 1));
}

void AttributeStore::setFloat(std::vector<int32_t>& list, int32_t id, double value) {
  // The argument is evaluated first, so the value is already stored when the entry starts to refer
  // to it.
  pointEntry(ATTRIBUTE_FLOAT, list, id, append(mFloats, value));
}

void AttributeStore::addValue(std::vector<int32_t>& list, int32_t id, const GC::StringPtr& value) {
  pointEntry(ATTRIBUTE_STRING, list, id, append(mStrings, value));
}

void AttributeStore::addValue(std::vector<int32_t>& list, int32_t id, const GC::BoolArrayPtr& value) {
  pointEntry(ATTRIBUTE_BOOL_ARRAY, list, id, append(mBoolArrays, value));
}

void AttributeStore::addValue(std::vector<int32_t>& list, int32_t id, const GC::FloatArrayPtr& value) {
  pointEntry(ATTRIBUTE_FLOAT_ARRAY, list, id, append(mFloatArrays, value));
}

void AttributeStore::addValue(std::vector<int32_t>& list, int32_t id, const GC::StringArrayPtr& value) {
  pointEntry(ATTRIBUTE_STRING_ARRAY, list, id, append(mStringArrays, value));
}

void AttributeStore::setValueIndex(int32_t type, std::vector<int32_t>& list, int32_t id, int32_t position) {
  // pointEntry indexes with the type unchecked, so a bad code has to be stopped here. The position
  // is stored as given: -1 makes the entry read as absent, and the getters check the range.
  if (!isValueType(type))
    throw std::invalid_argument("attribute type " + std::to_string(type) + " has no values");
  pointEntry(type, list, id, position);
}

AttributeStore::AttrIndexSetPtr AttributeStore::setString(const AttrIndexSetPtr& set, const std::wstring& name,
                                                          const GC::StringPtr& value) {
  // One exclusive lock spans all steps, as the helpers called below do not lock.
  std::unique_lock<ReaderWriterLock> lock(mLock);
  const int32_t id = getAttributeId(name, ATTRIBUTE_STRING);
  // Shapes that share the old set keep their values; only the holder of the returned set sees the
  // new one.
  auto copy = set ? std::make_shared<AttrIndexSet>(*set) : std::make_shared<AttrIndexSet>();
  addValue(copy->list(ATTRIBUTE_STRING), id, value);
  return copy;
}

int32_t AttributeStore::lookupValueIndex(const AttrIndexSet& set, const std::wstring& name, int32_t& id) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  const auto it = mNames.find(name);
  if (it == mNames.end()) {
    id = 0;
    return -1;
  }
  // Set even when no value is found, so that the caller can tell a known name without a value from
  // an unknown one.
  id = it->second.id;
  return positionOf(set, it->second.type, id);
}

size_t AttributeStore::getValueCount(int32_t type) const {
  switch (type) {
  case ATTRIBUTE_BOOL: return mBools.size();
  case ATTRIBUTE_FLOAT: return mFloats.size();
  case ATTRIBUTE_STRING: return mStrings.size();
  case ATTRIBUTE_BOOL_ARRAY: return mBoolArrays.size();
  case ATTRIBUTE_FLOAT_ARRAY: return mFloatArrays.size();
  case ATTRIBUTE_STRING_ARRAY: return mStringArrays.size();
  default: return 0;
  }
}

[[noreturn]] static void throwBadPosition(int32_t type, int32_t position, size_t count) {
  throw std::out_of_range("attribute value position " + std::to_string(position) + " out of range (" +
                          attributeTypeName(type) + ", " + std::to_string(count) + " values)");
}

template <typename T>
const T& AttributeStore::valueAt(const std::vector<T>& values, int32_t type, int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= values.size())
    throwBadPosition(type, position, values.size());
  // The reference points into a vector that a later append may reallocate, so it must be copied
  // while the lock is still held.
  return values[static_cast<size_t>(position)];
}

bool AttributeStore::boolAt(int32_t position) const {
  // Bools are packed, so they cannot share valueAt's reference.
  if (position < 0 || static_cast<size_t>(position) >= mBools.size())
    throwBadPosition(ATTRIBUTE_BOOL, position, mBools.size());
  return mBools[static_cast<size_t>(position)];
}

bool AttributeStore::getBool(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return boolAt(position);
}

double AttributeStore::getFloat(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return valueAt(mFloats, ATTRIBUTE_FLOAT, position);
}

GC::StringPtr AttributeStore::getString(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  // The shared pointer is copied before the lock is released, so the string outlives any later
  // growth of the list.
  return valueAt(mStrings, ATTRIBUTE_STRING, position);
}

GC::BoolArrayPtr AttributeStore::getBoolArray(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return valueAt(mBoolArrays, ATTRIBUTE_BOOL_ARRAY, position);
}

GC::FloatArrayPtr AttributeStore::getFloatArray(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return valueAt(mFloatArrays, ATTRIBUTE_FLOAT_ARRAY, position);
}

GC::StringArrayPtr AttributeStore::getStringArray(int32_t position) const {
  std::shared_lock<ReaderWriterLock> lock(mLock);
  return valueAt(mStringArrays, ATTRIBUTE_STRING_ARRAY, position);
}

// Unlike lookupWithRewrites, being registered is not enough here: the name must have a value of
// this type in this set. Otherwise the next rewrite is tried.
int32_t AttributeStore::findPosition(const AttrIndexSet& set, int32_t type, int32_t id, const std::wstring& name,
                                     const util::Version& version) const {
  int32_t position = positionOf(set, type, id);
  if (position >= 0)
    return position;
  std::wstring rewritten;
  for (const AttribNameUtils::Rewrite rewrite : AttribNameUtils::REWRITES) {
    if (!rewrite(name, rewritten, version))
      return -1;
    const auto it = mNames.find(rewritten);
    // The position is assigned inside the condition, and only if the rewritten name is known; a
    // result of -1 lets the loop go on.
    if (it != mNames.end() && (position = positionOf(set, type, it->second.id)) >= 0)
      return position;
  }
  return -1;
}

bool AttributeStore::findBool(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                              const util::Version& version, bool& value) const {
  const int32_t position = findPosition(set, ATTRIBUTE_BOOL, id, name, version);
  if (position < 0)
    return false;
  value = boolAt(position);
  return true;
}

// The type code has to belong to the vector passed in. The compiler matches the vector with the
// output parameter but not with the code, and a wrong code would yield positions meant for another
// vector.
template <typename T>
bool AttributeStore::findValue(const std::vector<T>& values, int32_t type, const AttrIndexSet& set, int32_t id,
                               const std::wstring& name, const util::Version& version, T& value) const {
  const int32_t position = findPosition(set, type, id, name, version);
  if (position < 0)
    return false;
  // Reached only with a position found, so on a miss the caller's value, perhaps a default, is
  // kept.
  value = valueAt(values, type, position);
  return true;
}

bool AttributeStore::findFloat(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                               const util::Version& version, double& value) const {
  return findValue(mFloats, ATTRIBUTE_FLOAT, set, id, name, version, value);
}

bool AttributeStore::findString(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                                const util::Version& version, GC::StringPtr& value) const {
  return findValue(mStrings, ATTRIBUTE_STRING, set, id, name, version, value);
}

bool AttributeStore::findBoolArray(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                                   const util::Version& version, GC::BoolArrayPtr& value) const {
  return findValue(mBoolArrays, ATTRIBUTE_BOOL_ARRAY, set, id, name, version, value);
}

bool AttributeStore::findFloatArray(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                                    const util::Version& version, GC::FloatArrayPtr& value) const {
  return findValue(mFloatArrays, ATTRIBUTE_FLOAT_ARRAY, set, id, name, version, value);
}

// Takes no lock, like the other find methods, so a caller can read several attributes under one
// shared lock.
bool AttributeStore::findStringArray(const AttrIndexSet& set, int32_t id, const std::wstring& name,
                                     const util::Version& version, GC::StringArrayPtr& value) const {
  return findValue(mStringArrays, ATTRIBUTE_STRING_ARRAY, set, id, name, version, value);
}
