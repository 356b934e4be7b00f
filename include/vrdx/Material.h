//===- vrdx/Material.h - Material content for extensions ------------------===//
#ifndef VRDX_MATERIAL_H
#define VRDX_MATERIAL_H

#include "vrd/Export.h"
#include "vrdx/Attributable.h"
#include "vrdx/BuiltinMaterialAttributes.h"
#include "vrdx/ComparableContent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {

class Shader;
class Texture;

/// An immutable material: typed values under the keys of its shader, read by
/// key name (own values first, then the defaults it was made with), the named
/// built-in attributes, textures as texture objects, and opaque blind data.
/// Shared as std::shared_ptr<Material> and read by any number of threads.
/// Vectors and texture objects are computed once per material and key and
/// answered by reference, valid for the material's life.
///
/// Names that are neither built-in attributes nor keys of the shader throw
/// std::invalid_argument "unknown shader key: <name>"; a key that holds no
/// value of the asked type throws std::domain_error "unknown <type> key
/// '<name>'".
class VRD_API Material : public Attributable, public ComparableContent, public BuiltinMaterialAttributes {
public:
  /// Value types beyond those of Attributable.
  static constexpr uint8_t PT_TEXTURE = 11;
  static constexpr uint8_t PT_TEXTURE_ARRAY = 12;
  static constexpr uint8_t PT_COUNT = 13;

  ~Material() override;

  virtual std::shared_ptr<Shader> getShader() const = 0;
  /// The key's first texture; the same object on every call.
  virtual std::shared_ptr<Texture> getTexture(const std::wstring& key) const = 0;
  /// Every texture of the key, one object per item (not those of getTexture).
  virtual const std::vector<std::shared_ptr<Texture>>& getTextureArray(const std::wstring& key) const = 0;
  /// Item \p index of getTextureArray; throws std::out_of_range "invalid
  /// vector subscript" beyond it.
  virtual std::shared_ptr<Texture> getTexture(const std::wstring& key, size_t index) const = 0;
  /// The names of the own blind data, ascending.
  virtual const std::vector<std::wstring>& getBlindDataKeys() const = 0;

  /// The shader key and item that hold the texture of a texture-map name as
  /// rules and material files write it ("colormap" is ("diffuseMap", 0),
  /// "dirtmap" ("diffuseMap", 1)). Exact and case-sensitive; any other name
  /// throws std::invalid_argument "unknown SRL map name: <name>".
  static std::pair<std::wstring, size_t> getShaderTextureArrayKeyAndIndexFromSRLMapName(const std::wstring& name);

protected:
  Material() = default;
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;
};

} // namespace vrdx

#endif // VRDX_MATERIAL_H
