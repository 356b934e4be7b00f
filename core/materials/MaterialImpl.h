//===- core/materials/MaterialImpl.h - The implementation of vrdx::Material ===//
#ifndef VRD_CORE_MATERIALS_MATERIALIMPL_H
#define VRD_CORE_MATERIALS_MATERIALIMPL_H

#include "util/Material.h"
#include "vrdx/AttributableSetter.h"
#include "vrdx/BuiltinMaterialAttributesBuilder.h"
#include "vrdx/Material.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrdx {

/// Every vrdx::Material: a util::Material value with per-object caches of
/// the vectors and texture objects handed out by reference. Written only by
/// the builder that owns it, before it is shared; writes never refresh the
/// caches. The caches are node-based maps whose entries are never changed or
/// erased, so a returned reference stays valid for the object's life.
class MaterialImpl : public Material, public AttributableSetter, public BuiltinMaterialAttributesBuilder {
public:
  /// No own values on a copy of the process-wide default shader.
  MaterialImpl();
  /// No own values on \p shader, which must be a core shader (else
  /// std::invalid_argument); the material shares the shader object.
  explicit MaterialImpl(const std::shared_ptr<Shader>& shader);
  /// Shares both value sets of \p material.
  explicit MaterialImpl(const util::Material& material);
  /// Shares the values, the shader object, the key list and the texture
  /// objects; the other caches start empty.
  MaterialImpl(const MaterialImpl& other);
  MaterialImpl& operator=(const MaterialImpl&) = delete;
  ~MaterialImpl() override;

  const std::vector<std::wstring>& getKeys() const override;
  bool hasKey(const std::wstring& key) const override;
  uint8_t getType(const std::wstring& key) const override;
  uint8_t getBool(const std::wstring& key) const override;
  int32_t getInt(const std::wstring& key) const override;
  double getFloat(const std::wstring& key) const override;
  const std::wstring& getString(const std::wstring& key) const override;
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override;
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override;
  const std::vector<double>& getFloatArray(const std::wstring& key) const override;
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override;
  void* getBlindData(const std::wstring& key) const override;

  std::shared_ptr<Shader> getShader() const override;
  std::shared_ptr<Texture> getTexture(const std::wstring& key) const override;
  const std::vector<std::shared_ptr<Texture>>& getTextureArray(const std::wstring& key) const override;
  std::shared_ptr<Texture> getTexture(const std::wstring& key, size_t index) const override;
  const std::vector<std::wstring>& getBlindDataKeys() const override;

  virtual void setTexture(const std::wstring& key, const std::shared_ptr<Texture>& texture, const std::wstring& uri);
  virtual void setTextureArray(const std::wstring& key, const std::vector<std::shared_ptr<Texture>>& textures,
                               const std::vector<std::wstring>& uris);
  virtual void setTextureArrayItem(const std::wstring& key, size_t index, const std::shared_ptr<Texture>& texture,
                                   const std::wstring& uri);

  /// Equal when \p other is a material with equal own values (defaults are
  /// not compared).
  bool operator==(const ComparableContent& other) const override;
  bool equals(const ComparableContent& other) const override;
  bool operator!=(const ComparableContent& other) const override;
  /// Orders the own values; throws std::bad_cast when \p other is no material.
  bool operator<(const ComparableContent& other) const override;

  void setBool(const std::wstring& key, uint8_t value) override;
  void setInt(const std::wstring& key, int32_t value) override;
  void setFloat(const std::wstring& key, double value) override;
  void setString(const std::wstring& key, const std::wstring& value) override;
  void setBoolArray(const std::wstring& key, const std::vector<uint8_t>& values) override;
  void setIntArray(const std::wstring& key, const std::vector<int32_t>& values) override;
  void setFloatArray(const std::wstring& key, const std::vector<double>& values) override;
  void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values) override;
  void setBlindData(const std::wstring& key, void* value) override;

#define VRD_DECLARE_ACCESSORS(getType, setType, id)                                                                    \
  getType id() const override;                                                                                         \
  void id(setType value) override;
#define VRD_DECLARE_FLOAT_ACCESSORS(id) VRD_DECLARE_ACCESSORS(double, double, id)
#define VRD_DECLARE_BOOL_ACCESSORS(id) VRD_DECLARE_ACCESSORS(bool, bool, id)
#define VRD_DECLARE_STRING_ACCESSORS(id) VRD_DECLARE_ACCESSORS(const std::wstring&, const std::wstring&, id)
#define VRD_DECLARE_URI_GETTER(id) const std::wstring& id() const override;
#define VRD_DECLARE_COLOR_ACCESSORS(id)                                                                                \
  VRD_DECLARE_ACCESSORS(const std::vector<double>&, const std::vector<double>&, id)
#define VRD_DECLARE_TEXTURES_ACCESSORS(id)                                                                             \
  const std::vector<std::shared_ptr<Texture>>& id() const override;                                                    \
  void id(const std::vector<std::shared_ptr<Texture>>& textures, const std::vector<std::wstring>& uris) override;
#define VRD_NOTHING(id)
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_DECLARE_FLOAT_ACCESSORS)
  VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_DECLARE_BOOL_ACCESSORS)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_DECLARE_URI_GETTER, VRD_DECLARE_STRING_ACCESSORS, VRD_NOTHING)
  VRDX_BUILTIN_MATERIAL_COLORS(VRD_DECLARE_COLOR_ACCESSORS)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_DECLARE_TEXTURES_ACCESSORS)
#undef VRD_NOTHING
#undef VRD_DECLARE_TEXTURES_ACCESSORS
#undef VRD_DECLARE_COLOR_ACCESSORS
#undef VRD_DECLARE_URI_GETTER
#undef VRD_DECLARE_STRING_ACCESSORS
#undef VRD_DECLARE_BOOL_ACCESSORS
#undef VRD_DECLARE_FLOAT_ACCESSORS
#undef VRD_DECLARE_ACCESSORS

  const util::Material& getMaterial() const {
    return mMaterial;
  }
  const std::shared_ptr<Shader>& getShaderObject() const {
    return mShaderObject;
  }

private:
  uint64_t resolveKey(const std::wstring& key) const;
  const std::vector<double>& colorCache(std::vector<double>& cache, size_t row) const;

  util::Material mMaterial;
  std::shared_ptr<Shader> mShaderObject;
  mutable std::mutex mCacheMutex;
  mutable std::vector<std::wstring> mKeyNames;
  mutable std::vector<std::wstring> mBlindDataKeys;
  mutable std::unordered_map<std::wstring, std::shared_ptr<Texture>> mTextureCache;
  mutable std::unordered_map<std::wstring, std::vector<int32_t>> mIntArrayCache;
  mutable std::unordered_map<std::wstring, std::vector<double>> mFloatArrayCache;
  mutable std::unordered_map<std::wstring, std::vector<std::wstring>> mStringArrayCache;
  mutable std::unordered_map<std::wstring, std::vector<uint8_t>> mBoolArrayCache;
  mutable std::unordered_map<std::wstring, std::vector<std::shared_ptr<Texture>>> mTextureArrayCache;
  mutable std::vector<double> mAmbientColorCache;
  mutable std::vector<double> mDiffuseColorCache;
  mutable std::vector<double> mSpecularColorCache;
  mutable std::vector<double> mEmissiveColorCache;
};

} // namespace vrdx

#endif // VRD_CORE_MATERIALS_MATERIALIMPL_H
