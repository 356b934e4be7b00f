//===- vrd/AttributableSetter.h - Host write view of typed key/value sets ===//
#ifndef VRD_ATTRIBUTABLESETTER_H
#define VRD_ATTRIBUTABLESETTER_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// Write access to a set of typed values under wide-string keys. A key keeps
/// the type of its first value: setting it with another type answers status
/// 24 ("Key already taken.") and changes nothing. Arrays and strings are
/// copied; a count of 0 stores an empty array.
class VRD_API AttributableSetter {
public:
  [[nodiscard]] virtual Status setBool(const wchar_t* key, bool value) = 0;
  [[nodiscard]] virtual Status setInt(const wchar_t* key, int32_t value) = 0;
  [[nodiscard]] virtual Status setFloat(const wchar_t* key, double value) = 0;
  [[nodiscard]] virtual Status setString(const wchar_t* key, const wchar_t* value) = 0;
  [[nodiscard]] virtual Status setBoolArray(const wchar_t* key, const bool* values, size_t count) = 0;
  [[nodiscard]] virtual Status setIntArray(const wchar_t* key, const int32_t* values, size_t count) = 0;
  [[nodiscard]] virtual Status setFloatArray(const wchar_t* key, const double* values, size_t count) = 0;
  [[nodiscard]] virtual Status setStringArray(const wchar_t* key, const wchar_t* const* values, size_t count) = 0;

  virtual ~AttributableSetter();

protected:
  AttributableSetter() = default;
  AttributableSetter(const AttributableSetter&) = default;
  AttributableSetter& operator=(const AttributableSetter&) = default;
};

} // namespace vrd

#endif // VRD_ATTRIBUTABLESETTER_H
