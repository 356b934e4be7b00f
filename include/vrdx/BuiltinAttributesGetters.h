//===- vrdx/BuiltinAttributesGetters.h - Reading built-in keys by name ----===//
#ifndef VRDX_BUILTINATTRIBUTESGETTERS_H
#define VRDX_BUILTINATTRIBUTESGETTERS_H

#include "vrd/Export.h"
#include "vrdx/BuiltinAttributes.h"

#include <string>

namespace vrdx {

/// Reads built-in attributes by name, one operation per value type. A key that
/// is not built-in, or built-in with another value type, sets \p found to
/// false and answers a neutral value; nothing is thrown.
class VRD_API BuiltinAttributesGetters : public BuiltinAttributes {
public:
  /// Copies nothing: there is no data.
  BuiltinAttributesGetters(const BuiltinAttributesGetters&) = default;
  BuiltinAttributesGetters& operator=(const BuiltinAttributesGetters&) = default;

protected:
  BuiltinAttributesGetters() = default;
  ~BuiltinAttributesGetters() override;

  /// The bool value of \p key; false when not found.
  virtual bool getBuiltinBool(const std::wstring& key, bool& found) const = 0;
  /// The float value of \p key; 0.0 when not found.
  virtual double getBuiltinFloat(const std::wstring& key, bool& found) const = 0;
  /// The string value of \p key; an empty string valid for the life of the
  /// library when not found.
  virtual const std::wstring& getBuiltinString(const std::wstring& key, bool& found) const = 0;
};

} // namespace vrdx

#endif // VRDX_BUILTINATTRIBUTESGETTERS_H
