//===- vrdx/MaterialBuilder.h - Builds materials --------------------------===//
#ifndef VRDX_MATERIALBUILDER_H
#define VRDX_MATERIALBUILDER_H

#include "vrd/Export.h"
#include "vrdx/AttributableSetter.h"
#include "vrdx/BuiltinMaterialAttributesBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/SharedPtrBuilder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class MaterialImpl;
class Shader;
class Texture;

/// Writes one material under construction and hands out materials, either a
/// copy (the builder keeps its state) or the material itself (the builder
/// starts again on the same shader). Writes by key name resolve the name on
/// the material's shader (unknown names throw std::invalid_argument "unknown
/// shader key: <name>"); a write that throws changes nothing. Textures must be
/// made by the core. Used by one thread at a time.
class VRD_API MaterialBuilder : public SharedPtrBuilder<Material>,
                                public AttributableSetter,
                                public BuiltinMaterialAttributesBuilder {
public:
  /// No own values on the process-wide default shader (after start-up the
  /// built-in shader, whose defaults every unset attribute answers).
  MaterialBuilder();
  /// No own values on \p shader, which must be made by the core.
  explicit MaterialBuilder(const std::shared_ptr<Shader>& shader);
  /// Starts from \p material's values (which later writes do not change);
  /// it must be made by the core.
  explicit MaterialBuilder(const std::shared_ptr<Material>& material);
  MaterialBuilder(const MaterialBuilder&) = delete;
  MaterialBuilder& operator=(const MaterialBuilder&) = delete;
  ~MaterialBuilder() override;

  /// A copy of the material under construction; \p warnings is not written.
  std::shared_ptr<Material> createShared(std::wstring* warnings = nullptr) const override;
  /// The material under construction itself; the builder starts again with
  /// no own values on the same shader object and the process-wide defaults.
  std::shared_ptr<Material> createSharedAndReset(std::wstring* warnings = nullptr) override;

  /// Element 0 of the key's textures and of its strings (the URI).
  virtual void setTexture(const std::wstring& key, const std::shared_ptr<Texture>& texture, const std::wstring& uri);
  /// The key's textures and URIs, each fitted to the key's element count.
  virtual void setTextureArray(const std::wstring& key, const std::vector<std::shared_ptr<Texture>>& textures,
                               const std::vector<std::wstring>& uris);
  /// One item; a texture array the own values lack is first copied from the
  /// defaults. An index at or beyond the key's element count throws
  /// std::invalid_argument "invalid shader key element index".
  virtual void setTextureArrayItem(const std::wstring& key, size_t index, const std::shared_ptr<Texture>& texture,
                                   const std::wstring& uri);

  /// Built-in names first ("doubleSided" is true only for the byte 1), then
  /// the key's element 0 with the byte as given.
  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  /// Built-in names first ("color.r"), then the key's element 0.
  void setFloat(const std::wstring& key, double value) override;
  /// Built-in names first ("name"; texture-map names such as "colormap"
  /// throw std::domain_error "Key colormap reserved."), then element 0.
  void setString(const std::wstring& key, const std::wstring& value) override;
  // The array writes fit the values to the key's element count; built-in
  // names are not consulted.
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  /// Stored under any name, never dereferenced or freed.
  void setBlindData(const std::wstring& key, void* value) override;

  // The named built-in setters.
#define VRDX_OVERRIDE_SETTER(type, id) void id(type value) override;
#define VRDX_OVERRIDE_FLOAT_SETTER(id) VRDX_OVERRIDE_SETTER(double, id)
#define VRDX_OVERRIDE_BOOL_SETTER(id) VRDX_OVERRIDE_SETTER(bool, id)
#define VRDX_OVERRIDE_STRING_SETTER(id) VRDX_OVERRIDE_SETTER(const std::wstring&, id)
#define VRDX_OVERRIDE_COLOR_SETTER(id) VRDX_OVERRIDE_SETTER(const std::vector<double>&, id)
#define VRDX_OVERRIDE_TEXTURES_SETTER(id)                                                                              \
  void id(const std::vector<std::shared_ptr<Texture>>& textures, const std::vector<std::wstring>& uris) override;
#define VRDX_NO_SETTER(id)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRDX_OVERRIDE_FLOAT_SETTER)
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRDX_OVERRIDE_BOOL_SETTER)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRDX_NO_SETTER, VRDX_OVERRIDE_STRING_SETTER, VRDX_NO_SETTER)
  VRDX_BUILTIN_MATERIAL_COLORS(VRDX_OVERRIDE_COLOR_SETTER)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRDX_OVERRIDE_TEXTURES_SETTER)
#undef VRDX_NO_SETTER
#undef VRDX_OVERRIDE_TEXTURES_SETTER
#undef VRDX_OVERRIDE_COLOR_SETTER
#undef VRDX_OVERRIDE_STRING_SETTER
#undef VRDX_OVERRIDE_BOOL_SETTER
#undef VRDX_OVERRIDE_FLOAT_SETTER
#undef VRDX_OVERRIDE_SETTER

private:
  friend struct MaterialBuilderAccess; // core tests reach the material under construction

  std::unique_ptr<MaterialImpl> mMaterialImpl;
};

} // namespace vrdx

#endif // VRDX_MATERIALBUILDER_H
