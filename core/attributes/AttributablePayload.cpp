//===- core/attributes/AttributablePayload.cpp - The typed key/value store ===//
#include "core/attributes/AttributablePayload.h"

#include "core/errorframe/ErrorFrame.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace vrd {

using HostType = vrd::Attributable::PrimitiveType;

// readArray hands out stored uint8_t elements through a bool pointer without copying. With any
// other size of bool, element i seen by the host would not be stored byte i.
static_assert(sizeof(bool) == 1, "bool arrays are handed out as their stored bytes");

static void setStatus(Status* stat, Status value) {
  if (stat != nullptr)
    *stat = value;
}

static void setCount(size_t* count, size_t value) {
  if (count != nullptr)
    *count = value;
}

[[noreturn]] static void throwUnknownKey() {
  throw std::invalid_argument("unknown key");
}
[[noreturn]] static void throwKeyInUse() {
  throw std::invalid_argument("key already in use");
}
[[noreturn]] static void throwNoBlindData() {
  throw std::runtime_error("blind data not supported");
}

// The pointer of a non-empty array, null for an empty one.
template <typename T> static const T* dataOrNull(const std::vector<T>& values) {
  return values.empty() ? nullptr : values.data();
}

// Runs one host setter: null key refused, refusal of the key's type is 24,
// exceptions go through the error frame under the setter's context name.
template <typename Store> static Status runHostSetter(const char* context, const wchar_t* key, Store store) {
  // Tested before store() runs, because the callbacks turn key into a std::wstring_view, and that
  // cannot be built from a null pointer.
  if (key == nullptr)
    return STATUS_ILLEGAL_VALUE;
  try {
    // store() answers false in one case, a key already held with another type. Other failures
    // arrive as exceptions.
    return store() ? STATUS_OK : STATUS_KEY_ALREADY_TAKEN;
  } catch (...) {
    // Has to run inside the handler, while the exception is still current. The null status is fine
    // here because the code is passed back as the return value.
    return statusFromCurrentException(context, nullptr);
  }
}

// A host scalar getter: 23 and the zero value when the table lacks the key.
template <typename T, typename Table>
static T readScalar(const Table& table, const wchar_t* key, Status* stat,
                    T (*convert)(const typename Table::mapped_type&)) {
  if (key == nullptr) {
    setStatus(stat, STATUS_ILLEGAL_VALUE);
    return T();
  }
  // The lookup uses a view with the table's own hash and equality, so no std::wstring is built
  // just to search. Each table holds one type, hence a key stored as an int is also "not found"
  // when asked for as a float.
  const auto found = table.find(std::wstring_view(key), typename Table::hasher(), typename Table::key_equal());
  if (found == table.end()) {
    setStatus(stat, STATUS_KEY_NOT_FOUND);
    return T();
  }
  setStatus(stat, STATUS_OK);
  return convert(found->second);
}

// A host array getter: the pointer to the elements (null when empty) and the
// count; 23, null and count 0 when the table lacks the key.
template <typename T, typename Table>
static const T* readArray(const Table& table, const wchar_t* key, size_t* count, Status* stat) {
  // Cleared before anything can fail, so the early returns need not touch the count and a caller
  // never reads a stale one.
  setCount(count, 0);
  if (key == nullptr) {
    setStatus(stat, STATUS_ILLEGAL_VALUE);
    return nullptr;
  }
  const auto found = table.find(std::wstring_view(key), typename Table::hasher(), typename Table::key_equal());
  if (found == table.end()) {
    setStatus(stat, STATUS_KEY_NOT_FOUND);
    return nullptr;
  }
  setStatus(stat, STATUS_OK);
  setCount(count, found->second.size());
  // No copy is made: the pointer leads into the store and is good at most until the key is written
  // again or removed. For an empty array the result is null with STATUS_OK, so the status, not the
  // pointer, tells an empty array from a missing key.
  return reinterpret_cast<const T*>(dataOrNull(found->second));
}

// The converter for values that the host gets just as they are stored.
template <typename T> static T identity(const T& value) {
  return value;
}

AttributablePayload::AttributablePayload() = default;

// Copies the key table and the typed tables only. The key listings and the string pointer arrays
// belong to the other store's own strings and are left out; this store builds its own when asked.
AttributablePayload::AttributablePayload(const AttributablePayload& other)
    : vrd::Attributable(), vrd::AttributableSetter(), vrdx::Attributable(), vrdx::AttributableSetter(),
      mKeys(other.mKeys), mBools(other.mBools), mBoolArrays(other.mBoolArrays), mInts(other.mInts),
      mIntArrays(other.mIntArrays), mFloats(other.mFloats), mFloatArrays(other.mFloatArrays), mStrings(other.mStrings),
      mStringArrays(other.mStringArrays) {}

AttributablePayload::~AttributablePayload() = default;

// The pointer leads into the table itself. It is meant for immediate use, since a later write or
// removal of the key can invalidate it.
template <typename T> const T* AttributablePayload::findIn(const Table<T>& table, std::wstring_view key) {
  const auto found = table.find(key, KeyHash(), KeyEqual());
  return found == table.end() ? nullptr : &found->second;
}

// Searches one typed table, so a key that exists with another type is reported as unknown, just
// like a missing one.
template <typename T> const T& AttributablePayload::valueOrThrow(const Table<T>& table, const std::wstring& key) const {
  const T* value = findIn(table, key);
  if (value == nullptr)
    throwUnknownKey();
  return *value;
}

// Decides whether key may hold a value of this type. With "n" held as an int, a claim as int gives
// Existing and a claim as float gives Refused. On New the key is already in mKeys, so the caller
// must add the value or take the key out again.
AttributablePayload::Claim AttributablePayload::claim(std::wstring_view key, PrimitiveType type) {
  if (const PrimitiveType* existing = findIn(mKeys, key))
    return *existing == type ? Claim::Existing : Claim::Refused;
  mKeys.emplace(std::wstring(key), type);
  return Claim::New;
}

bool AttributablePayload::claimKeyType(const std::wstring& key, PrimitiveType type) {
  const Claim result = claim(key, type);
  if (result == Claim::New)
    keysChanged();
  return result != Claim::Refused;
}

// The one path by which both write views put in a value: claim the key, then replace or insert in
// the typed table. It answers false, with nothing changed, when the key has another type. The
// value is taken by copy so that it can be moved into place.
template <typename T>
bool AttributablePayload::store(Table<T>& table, PrimitiveType type, std::wstring_view key, T value) {
  const Claim claimed = claim(key, type);
  if (claimed == Claim::Refused)
    return false;
  if (claimed == Claim::Existing) {
    // The key keeps its place; only the value changes.
    table.find(key, KeyHash(), KeyEqual())->second = std::move(value);
    if (type == vrd::Attributable::PT_STRING_ARRAY)
      mStringArrayPointers.erase(std::wstring(key)); // they pointed into the old strings
    return true;
  }
  try {
    table.emplace(std::wstring(key), std::move(value));
  } catch (...) {
    // Keep "in the key table if and only if in its typed table".
    mKeys.erase(mKeys.find(key, KeyHash(), KeyEqual()));
    throw;
  }
  // Reached for new keys only. Overwriting a value leaves the set of keys as it was, so an
  // existing listing stays current.
  keysChanged();
  return true;
}

// Turns the refusal that the host view reports as a status into the exception that the extension
// view uses.
template <typename T>
void AttributablePayload::storeOrThrow(Table<T>& table, PrimitiveType type, const std::wstring& key, T value) {
  if (!store(table, type, key, std::move(value)))
    throwKeyInUse();
}

// Moving the listing away leaves mKeyCache null, which makes the next keyCache() build a new one.
// Without a listing this does nothing, so a run of inserts costs nothing extra; listing between
// inserts adds one retired listing for each new key.
void AttributablePayload::keysChanged() {
  // A write after a listing; the listing handed out stays readable.
  if (mKeyCache)
    mRetiredKeyCaches.push_back(std::move(mKeyCache));
}

// Takes the key out of its typed table and the key table together. The type must be the one the
// key is stored with, since it selects the typed table; with another type the value would stay
// behind without its key.
void AttributablePayload::removeKey(std::wstring_view key, PrimitiveType type) {
  const auto eraseFrom = [key](auto& table) {
    const auto found = table.find(key, KeyHash(), KeyEqual());
    if (found != table.end())
      table.erase(found);
  };
  switch (type) {
  case vrd::Attributable::PT_STRING: eraseFrom(mStrings); break;
  case vrd::Attributable::PT_FLOAT: eraseFrom(mFloats); break;
  case vrd::Attributable::PT_BOOL: eraseFrom(mBools); break;
  case vrd::Attributable::PT_INT: eraseFrom(mInts); break;
  case vrd::Attributable::PT_STRING_ARRAY:
    eraseFrom(mStringArrays);
    // The cached pointers lead into the strings just erased. Left in place, they would be handed
    // out again if the key were later stored as a string array.
    eraseFrom(mStringArrayPointers);
    break;
  case vrd::Attributable::PT_FLOAT_ARRAY: eraseFrom(mFloatArrays); break;
  case vrd::Attributable::PT_BOOL_ARRAY: eraseFrom(mBoolArrays); break;
  case vrd::Attributable::PT_INT_ARRAY: eraseFrom(mIntArrays); break;
  default: break;
  }
  eraseFrom(mKeys);
  keysChanged();
}

const AttributablePayload::KeyCache& AttributablePayload::keyCache() const {
  // A const read may build the listing, so the lock keeps two readers from building it at once.
  // The reference returned stays good after the unlock, because keysChanged moves the owning
  // pointer and does not destroy the listing.
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mKeyCache) {
    // Built aside, so a failure leaves no half-made cache behind.
    auto cache = std::make_unique<KeyCache>(mKeys.size());
    for (const auto& entry : mKeys)
      cache->append(entry.first);
    mKeyCache = std::move(cache);
  }
  return *mKeyCache;
}

// --- Host read view ----------------------------------------------------------

const wchar_t* const* AttributablePayload::getKeys(size_t* count, Status* stat) const {
  // Without a count the caller could not tell where the list ends, so the call is refused. Note
  // the status: it differs from the STATUS_ILLEGAL_VALUE given for a null key elsewhere.
  if (count == nullptr) {
    setStatus(stat, STATUS_UNSPECIFIED_ERROR);
    return nullptr;
  }
  try {
    const KeyCache& cache = keyCache();
    *count = cache.size();
    setStatus(stat, STATUS_OK);
    return cache.pointers();
  } catch (...) {
    *count = 0;
    statusFromCurrentException("AttributablePayload::getKeys", stat);
    return nullptr;
  }
}

bool AttributablePayload::hasKey(const wchar_t* key, Status* stat) const {
  if (key == nullptr) {
    setStatus(stat, STATUS_ILLEGAL_VALUE);
    return false;
  }
  // A missing key is a normal answer here, false with STATUS_OK, whereas the value getters report
  // STATUS_KEY_NOT_FOUND.
  setStatus(stat, STATUS_OK);
  return findIn(mKeys, key) != nullptr;
}

HostType AttributablePayload::getType(const wchar_t* key, Status* stat) const {
  return readScalar<HostType>(mKeys, key, stat, identity<HostType>);
}

bool AttributablePayload::getBool(const wchar_t* key, Status* stat) const {
  // Only the byte 1 reads as true. The extension setter stores its byte as given, so a 2 written
  // there reads as false here.
  return readScalar<bool>(mBools, key, stat, [](const uint8_t& byte) { return byte == 1; });
}

int32_t AttributablePayload::getInt(const wchar_t* key, Status* stat) const {
  return readScalar<int32_t>(mInts, key, stat, identity<int32_t>);
}

double AttributablePayload::getFloat(const wchar_t* key, Status* stat) const {
  return readScalar<double>(mFloats, key, stat, identity<double>);
}

const wchar_t* AttributablePayload::getString(const wchar_t* key, Status* stat) const {
  // The pointer leads into the stored string, so overwriting or removing the key invalidates it.
  return readScalar<const wchar_t*>(mStrings, key, stat, [](const std::wstring& text) { return text.c_str(); });
}

const bool* AttributablePayload::getBoolArray(const wchar_t* key, size_t* count, Status* stat) const {
  return readArray<bool>(mBoolArrays, key, count, stat);
}

const int32_t* AttributablePayload::getIntArray(const wchar_t* key, size_t* count, Status* stat) const {
  return readArray<int32_t>(mIntArrays, key, count, stat);
}

const double* AttributablePayload::getFloatArray(const wchar_t* key, size_t* count, Status* stat) const {
  return readArray<double>(mFloatArrays, key, count, stat);
}

// The host wants an array of pointers while the store holds std::wstring objects, so the pointer
// array is built on first request and kept for later ones. store() and removeKey() drop it
// whenever the strings it leads into change.
const wchar_t* const* AttributablePayload::getStringArray(const wchar_t* key, size_t* count, Status* stat) const {
  setCount(count, 0);
  if (key == nullptr) {
    setStatus(stat, STATUS_ILLEGAL_VALUE);
    return nullptr;
  }
  try {
    // Held throughout because this const method can add to mStringArrayPointers; two readers
    // asking at once must not both change that table.
    std::lock_guard<std::mutex> lock(mMutex);
    const std::vector<std::wstring>* strings = findIn(mStringArrays, key);
    if (strings == nullptr) {
      setStatus(stat, STATUS_KEY_NOT_FOUND);
      return nullptr;
    }
    setStatus(stat, STATUS_OK);
    setCount(count, strings->size());
    // An empty array needs no pointer array: the answer is null with count 0 and STATUS_OK.
    if (strings->empty())
      return nullptr;
    auto entry = mStringArrayPointers.find(std::wstring_view(key), KeyHash(), KeyEqual());
    if (entry == mStringArrayPointers.end()) {
      std::vector<const wchar_t*> pointers;
      pointers.reserve(strings->size());
      for (const std::wstring& text : *strings)
        pointers.push_back(text.c_str());
      entry = mStringArrayPointers.emplace(std::wstring(key), std::move(pointers)).first;
    }
    return entry->second.data();
  } catch (...) {
    // The count and an OK status may have been set before the pointer array failed to build, so
    // both are replaced here.
    setCount(count, 0);
    statusFromCurrentException("AttributablePayload::getStringArray", stat);
    return nullptr;
  }
}

// --- Host write view ---------------------------------------------------------

Status AttributablePayload::setBool(const wchar_t* key, bool value) {
  return runHostSetter("AttributablePayload::setBool", key,
                       [&] { return store<uint8_t>(mBools, vrd::Attributable::PT_BOOL, key, value ? 1 : 0); });
}

Status AttributablePayload::setInt(const wchar_t* key, int32_t value) {
  return runHostSetter("AttributablePayload::setInt", key,
                       [&] { return store<int32_t>(mInts, vrd::Attributable::PT_INT, key, value); });
}

Status AttributablePayload::setFloat(const wchar_t* key, double value) {
  return runHostSetter("AttributablePayload::setFloat", key,
                       [&] { return store<double>(mFloats, vrd::Attributable::PT_FLOAT, key, value); });
}

Status AttributablePayload::setString(const wchar_t* key, const wchar_t* value) {
  // Checked apart from the key because std::wstring cannot be built from a null pointer.
  // runHostSetter checks the key.
  if (value == nullptr)
    return STATUS_ILLEGAL_VALUE;
  return runHostSetter("AttributablePayload::setString", key, [&] {
    return store<std::wstring>(mStrings, vrd::Attributable::PT_STRING, key, std::wstring(value));
  });
}

Status AttributablePayload::setBoolArray(const wchar_t* key, const bool* values, size_t count) {
  // Null is accepted together with count 0. The array getters return just that pair for an empty
  // array, so copyAttributeValue can pass their results straight on.
  if (values == nullptr && count > 0)
    return STATUS_ILLEGAL_VALUE;
  return runHostSetter("AttributablePayload::setBoolArray", key, [&] {
    // Read as bytes: a host array may carry bytes that are no valid bool.
    std::vector<uint8_t> bytes(count);
    // std::memcpy must not be given a null pointer even for zero bytes, and values may be null
    // when count is 0.
    if (count > 0)
      std::memcpy(bytes.data(), values, count);
    // Any non-zero byte counts as true, so 0, 2, 255 is stored as 0, 1, 1. The host getBool and
    // bytesAsBools accept only 1 as true, which makes this step matter.
    for (uint8_t& byte : bytes)
      byte = byte != 0 ? 1 : 0;
    return store(mBoolArrays, vrd::Attributable::PT_BOOL_ARRAY, key, std::move(bytes));
  });
}

Status AttributablePayload::setIntArray(const wchar_t* key, const int32_t* values, size_t count) {
  if (values == nullptr && count > 0)
    return STATUS_ILLEGAL_VALUE;
  return runHostSetter("AttributablePayload::setIntArray", key, [&] {
    // With values null and count 0 both ends of the range are null, which gives an empty vector.
    return store(mIntArrays, vrd::Attributable::PT_INT_ARRAY, key, std::vector<int32_t>(values, values + count));
  });
}

Status AttributablePayload::setFloatArray(const wchar_t* key, const double* values, size_t count) {
  if (values == nullptr && count > 0)
    return STATUS_ILLEGAL_VALUE;
  return runHostSetter("AttributablePayload::setFloatArray", key, [&] {
    return store(mFloatArrays, vrd::Attributable::PT_FLOAT_ARRAY, key, std::vector<double>(values, values + count));
  });
}

Status AttributablePayload::setStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) {
  if (values == nullptr && count > 0)
    return STATUS_ILLEGAL_VALUE;
  // Every element is checked before the store is touched, because the vector below builds a
  // std::wstring from each pointer. One null element refuses the whole array and leaves the old
  // value in place.
  for (size_t i = 0; i < count; ++i)
    if (values[i] == nullptr)
      return STATUS_ILLEGAL_VALUE;
  return runHostSetter("AttributablePayload::setStringArray", key, [&] {
    return store(mStringArrays, vrd::Attributable::PT_STRING_ARRAY, key,
                 std::vector<std::wstring>(values, values + count));
  });
}

// --- Extension read view -----------------------------------------------------

const std::vector<std::wstring>& AttributablePayload::getKeys() const {
  // The same cached listing that serves the host getKeys, here as strings, so both views give the
  // keys in the same order. A reference obtained earlier stays readable after new keys are added
  // but does not show them.
  return keyCache().strings();
}

bool AttributablePayload::hasKey(const std::wstring& key) const {
  return findIn(mKeys, key) != nullptr;
}

uint8_t AttributablePayload::getType(const std::wstring& key) const {
  const PrimitiveType* type = findIn(mKeys, key);
  // A missing key gives PT_UNDEFINED instead of an exception, unlike the value getters of this
  // view. mergeFrom depends on that to ask about keys it may not hold.
  return static_cast<uint8_t>(type != nullptr ? *type : vrd::Attributable::PT_UNDEFINED);
}

uint8_t AttributablePayload::getBool(const std::wstring& key) const {
  // Returns the stored byte itself, not a bool; a caller has to decide what values other than 0
  // and 1 mean.
  return valueOrThrow(mBools, key);
}

int32_t AttributablePayload::getInt(const std::wstring& key) const {
  return valueOrThrow(mInts, key);
}

double AttributablePayload::getFloat(const std::wstring& key) const {
  return valueOrThrow(mFloats, key);
}

const std::wstring& AttributablePayload::getString(const std::wstring& key) const {
  return valueOrThrow(mStrings, key);
}

const std::vector<uint8_t>& AttributablePayload::getBoolArray(const std::wstring& key) const {
  return valueOrThrow(mBoolArrays, key);
}

const std::vector<int32_t>& AttributablePayload::getIntArray(const std::wstring& key) const {
  return valueOrThrow(mIntArrays, key);
}

const std::vector<double>& AttributablePayload::getFloatArray(const std::wstring& key) const {
  return valueOrThrow(mFloatArrays, key);
}

const std::vector<std::wstring>& AttributablePayload::getStringArray(const std::wstring& key) const {
  return valueOrThrow(mStringArrays, key);
}

void* AttributablePayload::getBlindData(const std::wstring& /*key*/) const {
  throwNoBlindData();
}

// --- Extension write view ----------------------------------------------------

void AttributablePayload::setBool(const std::wstring& key, uint8_t value) {
  // The byte is stored unchanged, while the host setter stores just 0 or 1.
  storeOrThrow(mBools, vrd::Attributable::PT_BOOL, key, value);
}

void AttributablePayload::setInt(const std::wstring& key, int32_t value) {
  storeOrThrow(mInts, vrd::Attributable::PT_INT, key, value);
}

void AttributablePayload::setFloat(const std::wstring& key, double value) {
  storeOrThrow(mFloats, vrd::Attributable::PT_FLOAT, key, value);
}

void AttributablePayload::setString(const std::wstring& key, const std::wstring& value) {
  // Keeps the full length, including any embedded null characters. A host reader gets a plain
  // pointer and sees the text up to the first of them.
  storeOrThrow(mStrings, vrd::Attributable::PT_STRING, key, value);
}

void AttributablePayload::setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) {
  storeOrThrow(mBoolArrays, vrd::Attributable::PT_BOOL_ARRAY, key, values);
}

void AttributablePayload::setIntArray(const std::wstring& key, const std::vector<int32_t>& values) {
  storeOrThrow(mIntArrays, vrd::Attributable::PT_INT_ARRAY, key, values);
}

void AttributablePayload::setFloatArray(const std::wstring& key, const std::vector<double>& values) {
  storeOrThrow(mFloatArrays, vrd::Attributable::PT_FLOAT_ARRAY, key, values);
}

void AttributablePayload::setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) {
  storeOrThrow(mStringArrays, vrd::Attributable::PT_STRING_ARRAY, key, values);
}

void AttributablePayload::setBlindData(const std::wstring& /*key*/, void* /*value*/) {
  throwNoBlindData();
}

// --- Store operations --------------------------------------------------------

Status AttributablePayload::mergeFrom(const AttributablePayload& source, bool replaceTypes) {
  // The two references select the extension read view, whose getType can be asked about a missing
  // key without a status or an exception.
  const vrdx::Attributable& from = source;
  const vrdx::Attributable& self = *this;
  for (const std::wstring& key : from.getKeys()) {
    const uint8_t sourceType = from.getType(key);
    const uint8_t existingType = self.getType(key);
    // Only a clash of types needs removal. A key of the same type is simply overwritten by the
    // copy below, which keeps its place and any listing current.
    if (existingType != vrdx::Attributable::PT_UNDEFINED && existingType != sourceType && replaceTypes)
      removeKey(key, static_cast<PrimitiveType>(existingType));
    const Status status = copyAttributeValue(key.c_str(), source, *this);
    if (status != STATUS_OK) {
      vrdx::LogFormatter(LOG_ERROR,
                         std::wstring(L"Cannot set attribute key '%1%', it is already in use with type '%2%'. "
                                      L"Aborting operation.")) %
          key % existingType;
      return status;
    }
  }
  return STATUS_OK;
}

// Reads and writes through the host interfaces, so source and target can be any implementations of
// them. The type picks the matching getter and setter pair; the setter's status is the result, so
// a target that holds the key with another type can refuse it here.
Status copyAttributeValue(const wchar_t* key, const vrd::Attributable& source, vrd::AttributableSetter& target) {
  size_t count = 0;
  switch (source.getType(key)) {
  case vrd::Attributable::PT_STRING: return target.setString(key, source.getString(key));
  case vrd::Attributable::PT_FLOAT: return target.setFloat(key, source.getFloat(key));
  case vrd::Attributable::PT_BOOL: return target.setBool(key, source.getBool(key));
  case vrd::Attributable::PT_INT: return target.setInt(key, source.getInt(key));
  case vrd::Attributable::PT_STRING_ARRAY: {
    // The pointer and count are borrowed from source and passed on at once; source must not change
    // between the two calls.
    const wchar_t* const* values = source.getStringArray(key, &count);
    return target.setStringArray(key, values, count);
  }
  case vrd::Attributable::PT_FLOAT_ARRAY: {
    const double* values = source.getFloatArray(key, &count);
    return target.setFloatArray(key, values, count);
  }
  case vrd::Attributable::PT_BOOL_ARRAY: {
    const bool* values = source.getBoolArray(key, &count);
    return target.setBoolArray(key, values, count);
  }
  case vrd::Attributable::PT_INT_ARRAY: {
    const int32_t* values = source.getIntArray(key, &count);
    return target.setIntArray(key, values, count);
  }
  // Any type without a getter and setter pair above ends here, and nothing is written to the
  // target.
  default: return STATUS_UNSPECIFIED_ERROR;
  }
}

} // namespace vrd
