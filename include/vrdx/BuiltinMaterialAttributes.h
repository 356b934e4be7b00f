//===- vrdx/BuiltinMaterialAttributes.h - A material's built-in keys ------===//
#ifndef VRDX_BUILTINMATERIALATTRIBUTES_H
#define VRDX_BUILTINMATERIALATTRIBUTES_H

#include "vrd/Export.h"
#include "vrdx/BuiltinAttributeKeys.h"
#include "vrdx/BuiltinAttributesGetters.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Texture;

/// The 83 built-in attributes of a material, named without the prefix
/// "material." ("ambient.b", "doubleSided", "opacitymap.mode"): one typed getter
/// per key, and the name-based operations that find the getter for a key. The
/// material implements the getters; the name-based operations here reach the
/// concrete material's getter through process-wide tables that are built once,
/// on first use, and then read without locks from any thread.
///
/// "color.rgb" is no material key (only shapes answer "material.color.rgb"),
/// and the prefix "material." has no meaning here.
class VRD_API BuiltinMaterialAttributes : public BuiltinAttributesGetters {
public:
  /// Copies nothing: there is no data.
  BuiltinMaterialAttributes(const BuiltinMaterialAttributes&) = default;
  BuiltinMaterialAttributes& operator=(const BuiltinMaterialAttributes&) = default;

  // One getter per key, named after the key with each "." written "_": the 69
  // float keys ambient_b ... specularmap_tv, then doubleSided, then the 13 string
  // keys bumpmap ... specularmap; a texture slot's string is its texture's key.
#define VRDX_DECLARE_GETTER(type, id) virtual type id() const = 0;
#define VRDX_DECLARE_FLOAT_GETTER(id) VRDX_DECLARE_GETTER(double, id)
#define VRDX_DECLARE_BOOL_GETTER(id) VRDX_DECLARE_GETTER(bool, id)
#define VRDX_DECLARE_STRING_GETTER(id) VRDX_DECLARE_GETTER(const std::wstring&, id)
#define VRDX_NO_GETTER(id)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRDX_DECLARE_FLOAT_GETTER)
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRDX_DECLARE_BOOL_GETTER)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRDX_DECLARE_STRING_GETTER, VRDX_DECLARE_STRING_GETTER, VRDX_NO_GETTER)

  /// ambientColor, diffuseColor, emissiveColor, specularColor: r, g, b.
#define VRDX_DECLARE_COLOR_GETTER(id) VRDX_DECLARE_GETTER(const std::vector<double>&, id)
  VRDX_BUILTIN_MATERIAL_COLORS(VRDX_DECLARE_COLOR_GETTER)

  /// bumpMap ... specularMap: the texture array of that shader key.
#define VRDX_DECLARE_TEXTURES_GETTER(id) VRDX_DECLARE_GETTER(const std::vector<std::shared_ptr<Texture>>&, id)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRDX_DECLARE_TEXTURES_GETTER)

#undef VRDX_DECLARE_TEXTURES_GETTER
#undef VRDX_DECLARE_COLOR_GETTER
#undef VRDX_NO_GETTER
#undef VRDX_DECLARE_STRING_GETTER
#undef VRDX_DECLARE_BOOL_GETTER
#undef VRDX_DECLARE_FLOAT_GETTER
#undef VRDX_DECLARE_GETTER

protected:
  BuiltinMaterialAttributes() = default;
  ~BuiltinMaterialAttributes() override;

  /// Appends the 83 keys: "doubleSided", then the 69 float keys, then the 13
  /// string keys, each group in the order of the getters above.
  void fillBuiltinKeys(std::vector<std::wstring>& keys) const override;
  /// PT_BOOL, PT_FLOAT or PT_STRING for a material key, else PT_UNDEFINED.
  vrd::Attributable::PrimitiveType getBuiltinType(const std::wstring& key) const override;
  bool getBuiltinBool(const std::wstring& key, bool& found) const override;
  double getBuiltinFloat(const std::wstring& key, bool& found) const override;
  const std::wstring& getBuiltinString(const std::wstring& key, bool& found) const override;

private:
  struct Tables; // the name-to-getter tables, defined in the core
};

} // namespace vrdx

#endif // VRDX_BUILTINMATERIALATTRIBUTES_H
