//===- vrdx/Attributable.h - Extension read view of key/value sets --------===//
#ifndef VRDX_ATTRIBUTABLE_H
#define VRDX_ATTRIBUTABLE_H

#include "vrd/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vrdx {

/// Read access to a set of typed values under wide-string keys, for
/// extension code. Failures are exceptions: a getter on a key that holds no
/// value of its type throws std::invalid_argument "unknown key". References
/// answered point into the set and stay valid while it lives and the value is
/// not overwritten.
class VRD_API Attributable {
public:
  /// Value types, numbered as vrd::Attributable::PrimitiveType.
  static constexpr uint8_t PT_UNDEFINED = 0;
  static constexpr uint8_t PT_STRING = 1;
  static constexpr uint8_t PT_FLOAT = 2;
  static constexpr uint8_t PT_BOOL = 3;
  static constexpr uint8_t PT_INT = 4;
  static constexpr uint8_t PT_STRING_ARRAY = 5;
  static constexpr uint8_t PT_FLOAT_ARRAY = 6;
  static constexpr uint8_t PT_BOOL_ARRAY = 7;
  static constexpr uint8_t PT_INT_ARRAY = 8;
  static constexpr uint8_t PT_BLIND_DATA = 9;
  static constexpr uint8_t PT_BLIND_DATA_ARRAY = 10;
  static constexpr uint8_t PT_COUNT = 11;

  virtual const std::vector<std::wstring>& getKeys() const = 0;
  virtual bool hasKey(const std::wstring& key) const = 0;
  /// The key's type; PT_UNDEFINED for an absent key (no exception).
  virtual uint8_t getType(const std::wstring& key) const = 0;
  /// The stored byte (non-zero means true).
  virtual uint8_t getBool(const std::wstring& key) const = 0;
  virtual int32_t getInt(const std::wstring& key) const = 0;
  virtual double getFloat(const std::wstring& key) const = 0;
  virtual const std::wstring& getString(const std::wstring& key) const = 0;
  virtual const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const = 0;
  virtual const std::vector<int32_t>& getIntArray(const std::wstring& key) const = 0;
  virtual const std::vector<double>& getFloatArray(const std::wstring& key) const = 0;
  virtual const std::vector<std::wstring>& getStringArray(const std::wstring& key) const = 0;
  virtual void* getBlindData(const std::wstring& key) const = 0;

  virtual ~Attributable();

protected:
  Attributable() = default;
  Attributable(const Attributable&) = default;
  Attributable& operator=(const Attributable&) = default;
};

} // namespace vrdx

#endif // VRDX_ATTRIBUTABLE_H
