//===- core/attributes/AttributablePayload.h - The typed key/value store --===//
//
// The one store behind every attribute map, attribute map builder and
// extension-side attribute set. One object offers four views: the host read
// and write views answer statuses, the extension views throw.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ATTRIBUTES_ATTRIBUTABLEPAYLOAD_H
#define VRD_CORE_ATTRIBUTES_ATTRIBUTABLEPAYLOAD_H

#include "core/attributes/PODStringVector.h"

#include "vrd/Attributable.h"
#include "vrd/AttributableSetter.h"
#include "vrd/Status.h"
#include "vrdx/Attributable.h"
#include "vrdx/AttributableSetter.h"

#include <boost/unordered_map.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vrd {

/// Typed values under wide-string keys; every key has one type for the life
/// of the store (only mergeFrom with type replacement changes it).
///
/// Key order: the hash order of the key table, neither insertion nor sorted
/// order; a copy may list the same keys in another order.
///
/// Threads: a store is filled by one thread, then read by any number at once.
/// Only the two read caches (the key list and the C pointers of string arrays
/// handed out by the host view) change on reads; they are made under the
/// store's mutex. Setters take no lock and must not run while the store is
/// read. A setter that adds or removes a key after the key list was handed
/// out makes the next listing fresh; lists handed out earlier stay readable
/// (and stale) until the store goes.
///
/// Host views: a null key, a null string value, a null string-array element,
/// or a null array with a non-zero count answers status 30 ("Illegal value.")
/// and reads nothing through the pointer.
class AttributablePayload : public vrd::Attributable,
                            public vrd::AttributableSetter,
                            public vrdx::Attributable,
                            public vrdx::AttributableSetter {
public:
  using PrimitiveType = vrd::Attributable::PrimitiveType;

  AttributablePayload();
  /// Copies every key and value; the copy starts without caches and with its
  /// own mutex. Reads \p other without its lock.
  AttributablePayload(const AttributablePayload& other);
  AttributablePayload& operator=(const AttributablePayload&) = delete;
  ~AttributablePayload() override;

  // Host read view. Pointers answered stay valid while the store lives and
  // the value is not overwritten; those of getKeys and getStringArray for the
  // life of the store.
  const wchar_t* const* getKeys(size_t* count, Status* stat = nullptr) const override;
  bool hasKey(const wchar_t* key, Status* stat = nullptr) const override;
  PrimitiveType getType(const wchar_t* key, Status* stat = nullptr) const override;
  /// True only for the stored byte 1.
  bool getBool(const wchar_t* key, Status* stat = nullptr) const override;
  int32_t getInt(const wchar_t* key, Status* stat = nullptr) const override;
  double getFloat(const wchar_t* key, Status* stat = nullptr) const override;
  const wchar_t* getString(const wchar_t* key, Status* stat = nullptr) const override;
  /// The stored bytes as they are (a byte set through the extension view may
  /// be neither 0 nor 1).
  const bool* getBoolArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const int32_t* getIntArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const double* getFloatArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const override;
  const wchar_t* const* getStringArray(const wchar_t* key, size_t* count = nullptr,
                                       Status* stat = nullptr) const override;

  // Host write view: 24 on a key of another type, 2 when memory runs out.
  /// Stores the byte 0 or 1.
  [[nodiscard]] Status setBool(const wchar_t* key, bool value) override;
  [[nodiscard]] Status setInt(const wchar_t* key, int32_t value) override;
  [[nodiscard]] Status setFloat(const wchar_t* key, double value) override;
  [[nodiscard]] Status setString(const wchar_t* key, const wchar_t* value) override;
  /// Stores 1 for each non-zero byte, else 0.
  [[nodiscard]] Status setBoolArray(const wchar_t* key, const bool* values, size_t count) override;
  [[nodiscard]] Status setIntArray(const wchar_t* key, const int32_t* values, size_t count) override;
  [[nodiscard]] Status setFloatArray(const wchar_t* key, const double* values, size_t count) override;
  [[nodiscard]] Status setStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) override;

  // Extension read view: typed getters throw std::invalid_argument
  // "unknown key", getBlindData std::runtime_error "blind data not supported".
  const std::vector<std::wstring>& getKeys() const override;
  bool hasKey(const std::wstring& key) const override;
  uint8_t getType(const std::wstring& key) const override;
  /// The stored byte.
  uint8_t getBool(const std::wstring& key) const override;
  int32_t getInt(const std::wstring& key) const override;
  double getFloat(const std::wstring& key) const override;
  const std::wstring& getString(const std::wstring& key) const override;
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override;
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override;
  const std::vector<double>& getFloatArray(const std::wstring& key) const override;
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override;
  void* getBlindData(const std::wstring& key) const override;

  // Extension write view: std::invalid_argument "key already in use" on a key
  // of another type; setBlindData throws std::runtime_error "blind data not
  // supported".
  /// Stores the byte as given.
  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  void setFloat(const std::wstring& key, double value) override;
  void setString(const std::wstring& key, const std::wstring& value) override;
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  void setBlindData(const std::wstring& key, void* value) override;

  /// Reserves \p key for \p type: true when the key is new (it is added with
  /// that type) or already has that type, false when it has another.
  bool claimKeyType(const std::wstring& key, PrimitiveType type);

  /// Copies every key of \p source into this store, in the source's key
  /// order. A key held here with another type is first removed when
  /// \p replaceTypes is true; otherwise the merge stops at it, logs the error
  /// line "Cannot set attribute key '<key>', it is already in use with type
  /// '<type number>'. Aborting operation." and answers 24. Keys copied before
  /// a failure stay. Answers 0 when every key was copied.
  [[nodiscard]] Status mergeFrom(const AttributablePayload& source, bool replaceTypes);

private:
  struct KeyHash {
    size_t operator()(std::wstring_view key) const noexcept { return std::hash<std::wstring_view>()(key); }
  };
  struct KeyEqual {
    bool operator()(std::wstring_view a, std::wstring_view b) const noexcept { return a == b; }
  };
  // Boost's tables, for look-ups by a view of the caller's key without
  // copying it into a std::wstring.
  template <typename T> using Table = boost::unordered_map<std::wstring, T, KeyHash, KeyEqual>;
  using KeyCache = PODStringVector<wchar_t>;
  enum class Claim { Refused, Existing, New };

  template <typename T> static const T* findIn(const Table<T>& table, std::wstring_view key);
  template <typename T> const T& valueOrThrow(const Table<T>& table, const std::wstring& key) const;
  template <typename T> bool store(Table<T>& table, PrimitiveType type, std::wstring_view key, T value);
  template <typename T> void storeOrThrow(Table<T>& table, PrimitiveType type, const std::wstring& key, T value);
  Claim claim(std::wstring_view key, PrimitiveType type);
  void removeKey(std::wstring_view key, PrimitiveType type);
  void keysChanged();
  const KeyCache& keyCache() const;

  Table<PrimitiveType> mKeys;
  Table<uint8_t> mBools;
  Table<std::vector<uint8_t>> mBoolArrays;
  Table<int32_t> mInts;
  Table<std::vector<int32_t>> mIntArrays;
  Table<double> mFloats;
  Table<std::vector<double>> mFloatArrays;
  Table<std::wstring> mStrings;
  Table<std::vector<std::wstring>> mStringArrays;

  // Guards the two caches below.
  mutable std::mutex mMutex;
  mutable Table<std::vector<const wchar_t*>> mStringArrayPointers;
  mutable std::unique_ptr<KeyCache> mKeyCache;
  // Key lists replaced after a write; kept so that what was handed out stays
  // valid. Empty unless the store is written after it was listed.
  std::vector<std::unique_ptr<KeyCache>> mRetiredKeyCaches;
};

/// Copies the value of \p key from \p source to \p target through the host
/// views, with the type it has in the source. Answers the setter's status, or
/// 1 when the source has no value of a copyable type (string, float, bool,
/// int and their arrays) under the key.
[[nodiscard]] Status copyAttributeValue(const wchar_t* key, const vrd::Attributable& source,
                                        vrd::AttributableSetter& target);

} // namespace vrd

#endif // VRD_CORE_ATTRIBUTES_ATTRIBUTABLEPAYLOAD_H
