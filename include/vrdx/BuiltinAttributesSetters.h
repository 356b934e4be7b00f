//===- vrdx/BuiltinAttributesSetters.h - Writing built-in keys by name ----===//
#ifndef VRDX_BUILTINATTRIBUTESSETTERS_H
#define VRDX_BUILTINATTRIBUTESSETTERS_H

#include "vrd/Export.h"

#include <string>

namespace vrdx {

/// Sets built-in attributes by name, one operation per value type. Each answers
/// true when \p key is a built-in key of that type and the value was set, false
/// (changing nothing) otherwise, so that the caller can store the value as an
/// ordinary attribute instead.
class VRD_API BuiltinAttributesSetters {
public:
  /// Copies nothing: there is no data.
  BuiltinAttributesSetters(const BuiltinAttributesSetters&) = default;
  BuiltinAttributesSetters& operator=(const BuiltinAttributesSetters&) = default;

protected:
  BuiltinAttributesSetters() = default;
  virtual ~BuiltinAttributesSetters();

  [[nodiscard]] virtual bool setBuiltinBool(const std::wstring& key, bool value) = 0;
  [[nodiscard]] virtual bool setBuiltinFloat(const std::wstring& key, double value) = 0;
  [[nodiscard]] virtual bool setBuiltinString(const std::wstring& key, const std::wstring& value) = 0;
};

} // namespace vrdx

#endif // VRDX_BUILTINATTRIBUTESSETTERS_H
