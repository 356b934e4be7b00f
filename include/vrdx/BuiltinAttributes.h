//===- vrdx/BuiltinAttributes.h - Base of the built-in attribute views ----===//
#ifndef VRDX_BUILTINATTRIBUTES_H
#define VRDX_BUILTINATTRIBUTES_H

#include "vrd/Attributable.h"
#include "vrd/Export.h"

#include <string>
#include <vector>

namespace vrdx {

/// Names and types of the fixed attribute keys that an object answers without
/// anyone having set them. A pure interface without data; the object's generic
/// attribute operations ask it first and treat a key as an ordinary attribute
/// only when it declines.
class VRD_API BuiltinAttributes {
public:
  /// Copies nothing: there is no data.
  BuiltinAttributes(const BuiltinAttributes&) = default;
  BuiltinAttributes& operator=(const BuiltinAttributes&) = default;

protected:
  BuiltinAttributes() = default;
  virtual ~BuiltinAttributes();

  /// Appends every built-in key to the end of \p keys, leaving what it held
  /// untouched; neither clears nor de-duplicates, so two calls append twice.
  virtual void fillBuiltinKeys(std::vector<std::wstring>& keys) const = 0;

  /// The value type of built-in key \p key (exact, case-sensitive), or
  /// PT_UNDEFINED when \p key is not built-in. Never throws.
  virtual vrd::Attributable::PrimitiveType getBuiltinType(const std::wstring& key) const = 0;
};

} // namespace vrdx

#endif // VRDX_BUILTINATTRIBUTES_H
