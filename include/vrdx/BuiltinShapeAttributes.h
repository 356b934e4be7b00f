//===- vrdx/BuiltinShapeAttributes.h - A shape's built-in keys ------------===//
#ifndef VRDX_BUILTINSHAPEATTRIBUTES_H
#define VRDX_BUILTINSHAPEATTRIBUTES_H

#include "vrd/Export.h"
#include "vrdx/BuiltinAttributeKeys.h"
#include "vrdx/BuiltinAttributesGetters.h"

#include <string>
#include <vector>

namespace vrdx {

/// The 115 built-in attributes of a shape, by full name: the initial shape's
/// ("initialShape.name"), the shape's own state ("scope.sx", "comp.sel") and its
/// material's ("material.ambient.b", "material.color.rgb"). One typed getter per
/// key, and the name-based operations that find the getter for a key. The shape
/// implements the getters; the name-based operations here reach the concrete
/// shape's getter through process-wide tables that are built once, on first
/// use, and then read without locks from any thread.
///
/// The identity keys ".ID", ".parentID", ".shapeSymbol0" and ".shapeSymbol1"
/// are not built-in keys of this interface.
class VRD_API BuiltinShapeAttributes : public BuiltinAttributesGetters {
public:
  /// Copies nothing: there is no data.
  BuiltinShapeAttributes(const BuiltinShapeAttributes&) = default;
  BuiltinShapeAttributes& operator=(const BuiltinShapeAttributes&) = default;

protected:
  BuiltinShapeAttributes() = default;
  ~BuiltinShapeAttributes() override;

  /// Appends the 115 keys: the 3 bool keys, then the 95 float keys, then the 17
  /// string keys, each group in the order of the getters below.
  void fillBuiltinKeys(std::vector<std::wstring>& keys) const override;
  /// PT_BOOL, PT_FLOAT or PT_STRING for a built-in shape key, else
  /// PT_UNDEFINED.
  vrd::Attributable::PrimitiveType getBuiltinType(const std::wstring& key) const override;
  bool getBuiltinBool(const std::wstring& key, bool& found) const override;
  double getBuiltinFloat(const std::wstring& key, bool& found) const override;
  const std::wstring& getBuiltinString(const std::wstring& key, bool& found) const override;

  // One getter per key, named after the full key with each "." written "_",
  // sorted by key within each type: material_doubleSided, trim_horizontal,
  // trim_vertical; comp_index ... split_total; comp_sel ... material_specularmap.
#define VRDX_DECLARE_GETTER(type, id) virtual type id() const = 0;
#define VRDX_DECLARE_BOOL_GETTER(id) VRDX_DECLARE_GETTER(bool, id)
#define VRDX_DECLARE_MATERIAL_BOOL_GETTER(id) VRDX_DECLARE_BOOL_GETTER(material_##id)
#define VRDX_DECLARE_FLOAT_GETTER(id) VRDX_DECLARE_GETTER(double, id)
#define VRDX_DECLARE_MATERIAL_FLOAT_GETTER(id) VRDX_DECLARE_FLOAT_GETTER(material_##id)
#define VRDX_DECLARE_STRING_GETTER(id) VRDX_DECLARE_GETTER(const std::wstring&, id)
#define VRDX_DECLARE_MATERIAL_STRING_GETTER(id) VRDX_DECLARE_STRING_GETTER(material_##id)
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRDX_DECLARE_BOOL_GETTER, VRDX_DECLARE_MATERIAL_BOOL_GETTER)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRDX_DECLARE_FLOAT_GETTER, VRDX_DECLARE_MATERIAL_FLOAT_GETTER)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRDX_DECLARE_STRING_GETTER, VRDX_DECLARE_MATERIAL_STRING_GETTER)
#undef VRDX_DECLARE_MATERIAL_STRING_GETTER
#undef VRDX_DECLARE_STRING_GETTER
#undef VRDX_DECLARE_MATERIAL_FLOAT_GETTER
#undef VRDX_DECLARE_FLOAT_GETTER
#undef VRDX_DECLARE_MATERIAL_BOOL_GETTER
#undef VRDX_DECLARE_BOOL_GETTER
#undef VRDX_DECLARE_GETTER

private:
  struct Tables; // the name-to-getter tables, defined in the core
};

} // namespace vrdx

#endif // VRDX_BUILTINSHAPEATTRIBUTES_H
