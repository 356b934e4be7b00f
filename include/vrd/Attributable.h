//===- vrd/Attributable.h - Host read view of typed key/value sets --------===//
#ifndef VRD_ATTRIBUTABLE_H
#define VRD_ATTRIBUTABLE_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// Read access to a set of typed values under wide-string keys. Every key has
/// exactly one type. Keys are NUL-terminated wide strings; every status
/// pointer may be null. Pointers handed out point into the set and stay valid
/// while the set lives.
class VRD_API Attributable {
public:
  /// The type of a key's value.
  enum PrimitiveType : int32_t {
    PT_UNDEFINED = 0, ///< no such key
    PT_STRING = 1,
    PT_FLOAT = 2,
    PT_BOOL = 3,
    PT_INT = 4,
    PT_STRING_ARRAY = 5,
    PT_FLOAT_ARRAY = 6,
    PT_BOOL_ARRAY = 7,
    PT_INT_ARRAY = 8,
    PT_BLIND_DATA = 9,
    PT_BLIND_DATA_ARRAY = 10,
    PT_COUNT = 11 ///< the number of types; not a type
  };

  /// The keys as an array of \p *count NUL-terminated wide strings, or null
  /// when there are none. \p count must not be null (status 1 otherwise).
  virtual const wchar_t* const* getKeys(size_t* count, Status* stat = nullptr) const = 0;
  /// Whether the key exists.
  virtual bool hasKey(const wchar_t* key, Status* stat = nullptr) const = 0;
  /// The key's type; PT_UNDEFINED and status 23 for an absent key.
  virtual PrimitiveType getType(const wchar_t* key, Status* stat = nullptr) const = 0;
  /// The typed getters answer status 23 and a zero value (false, 0, 0.0,
  /// null, count 0) when the key holds no value of their type.
  virtual bool getBool(const wchar_t* key, Status* stat = nullptr) const = 0;
  virtual int32_t getInt(const wchar_t* key, Status* stat = nullptr) const = 0;
  virtual double getFloat(const wchar_t* key, Status* stat = nullptr) const = 0;
  virtual const wchar_t* getString(const wchar_t* key, Status* stat = nullptr) const = 0;
  /// The array getters answer null for an empty array; \p count, if not null,
  /// receives the number of elements.
  virtual const bool* getBoolArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const = 0;
  virtual const int32_t* getIntArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const = 0;
  virtual const double* getFloatArray(const wchar_t* key, size_t* count = nullptr, Status* stat = nullptr) const = 0;
  virtual const wchar_t* const* getStringArray(const wchar_t* key, size_t* count = nullptr,
                                               Status* stat = nullptr) const = 0;

  virtual ~Attributable();

protected:
  Attributable() = default;
  Attributable(const Attributable&) = default;
  Attributable& operator=(const Attributable&) = default;
};

} // namespace vrd

#endif // VRD_ATTRIBUTABLE_H
