//===- vrdx/AttributableSetter.h - Extension write view of key/value sets ===//
#ifndef VRDX_ATTRIBUTABLESETTER_H
#define VRDX_ATTRIBUTABLESETTER_H

#include "vrd/Export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vrdx {

/// Write access to a set of typed values under wide-string keys, for
/// extension code. A key keeps the type of its first value: setting it with
/// another type throws std::invalid_argument "key already in use". Values are
/// copied.
class VRD_API AttributableSetter {
public:
  virtual void setBool(const std::wstring& key, uint8_t value) = 0;
  virtual void setInt(const std::wstring& key, int32_t value) = 0;
  virtual void setFloat(const std::wstring& key, double value) = 0;
  virtual void setString(const std::wstring& key, const std::wstring& value) = 0;
  virtual void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) = 0;
  virtual void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) = 0;
  virtual void setFloatArray(const std::wstring& key, const std::vector<double>& values) = 0;
  virtual void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) = 0;
  virtual void setBlindData(const std::wstring& key, void* value) = 0;

  virtual ~AttributableSetter();

protected:
  AttributableSetter() = default;
  AttributableSetter(const AttributableSetter&) = default;
  AttributableSetter& operator=(const AttributableSetter&) = default;
};

} // namespace vrdx

#endif // VRDX_ATTRIBUTABLESETTER_H
