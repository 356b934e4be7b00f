//===- vrdx/BuiltinMaterialAttributesBuilder.h - Setting material keys ----===//
#ifndef VRDX_BUILTINMATERIALATTRIBUTESBUILDER_H
#define VRDX_BUILTINMATERIALATTRIBUTESBUILDER_H

#include "vrd/Export.h"
#include "vrdx/BuiltinAttributeKeys.h"
#include "vrdx/BuiltinAttributesSetters.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Texture;

/// Sets a material's built-in attributes, named without the prefix "material.":
/// one typed setter per value, and the name-based operations that find the
/// setter for a key. Keys compare exactly and case-sensitively. The material
/// builder implements the setters.
class VRD_API BuiltinMaterialAttributesBuilder : public BuiltinAttributesSetters {
public:
  /// Copies nothing: there is no data.
  BuiltinMaterialAttributesBuilder(const BuiltinMaterialAttributesBuilder&) = default;
  BuiltinMaterialAttributesBuilder& operator=(const BuiltinMaterialAttributesBuilder&) = default;

  // One setter per settable key, named as the material's getters: the 69 float
  // keys, doubleSided, then name, opacitymap_mode and shader.
#define VRDX_DECLARE_SETTER(type, id) virtual void id(type value) = 0;
#define VRDX_DECLARE_FLOAT_SETTER(id) VRDX_DECLARE_SETTER(double, id)
#define VRDX_DECLARE_BOOL_SETTER(id) VRDX_DECLARE_SETTER(bool, id)
#define VRDX_DECLARE_STRING_SETTER(id) VRDX_DECLARE_SETTER(const std::wstring&, id)
#define VRDX_NO_SETTER(id)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRDX_DECLARE_FLOAT_SETTER)
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRDX_DECLARE_BOOL_SETTER)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRDX_NO_SETTER, VRDX_DECLARE_STRING_SETTER, VRDX_NO_SETTER)

  /// ambientColor, diffuseColor, emissiveColor, specularColor: r, g, b.
#define VRDX_DECLARE_COLOR_SETTER(id) VRDX_DECLARE_SETTER(const std::vector<double>&, id)
  VRDX_BUILTIN_MATERIAL_COLORS(VRDX_DECLARE_COLOR_SETTER)

  /// bumpMap ... specularMap: the textures of that shader key and their keys
  /// (URI texts), one per texture.
#define VRDX_DECLARE_TEXTURES_SETTER(id)                                                                               \
  virtual void id(const std::vector<std::shared_ptr<Texture>>& textures, const std::vector<std::wstring>& keys) = 0;
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRDX_DECLARE_TEXTURES_SETTER)

#undef VRDX_DECLARE_TEXTURES_SETTER
#undef VRDX_DECLARE_COLOR_SETTER
#undef VRDX_NO_SETTER
#undef VRDX_DECLARE_STRING_SETTER
#undef VRDX_DECLARE_BOOL_SETTER
#undef VRDX_DECLARE_FLOAT_SETTER
#undef VRDX_DECLARE_SETTER

protected:
  BuiltinMaterialAttributesBuilder() = default;
  ~BuiltinMaterialAttributesBuilder() override;

  /// "doubleSided" calls doubleSided(value) and answers true; else false.
  bool setBuiltinBool(const std::wstring& key, bool value) override;
  /// A float key calls its own setter with \p value and answers true; else
  /// false.
  bool setBuiltinFloat(const std::wstring& key, double value) override;
  /// "name", "opacitymap.mode" and "shader" call their setter and answer true.
  /// The ten texture keys ("bumpmap", "colormap", ...) throw std::domain_error
  /// "Key <key> reserved." and change nothing: textures are set only through
  /// the texture arrays. Any other key answers false.
  bool setBuiltinString(const std::wstring& key, const std::wstring& value) override;

private:
  struct Tables; // the name-to-setter tables, defined in the core
};

} // namespace vrdx

#endif // VRDX_BUILTINMATERIALATTRIBUTESBUILDER_H
