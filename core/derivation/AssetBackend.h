//===- core/derivation/AssetBackend.h - Where assets come from ------------===//
#ifndef VRD_CORE_DERIVATION_ASSETBACKEND_H
#define VRD_CORE_DERIVATION_ASSETBACKEND_H

#include <memory>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}
namespace vrdx {
class CTString;
class Geometry;
class Material;
class ResolveMap;
class Table;
class Texture;
class URI;
} // namespace vrdx

/// The resolve map and the loaders behind asset access. Every loader may
/// throw; decoder warnings are appended to \p warnings.
class AssetBackend {
public:
  virtual ~AssetBackend();
  /// The URI of \p key, or empty when the key maps to nothing.
  virtual std::shared_ptr<vrdx::URI> lookupKey(const std::wstring& key) const = 0;
  virtual std::shared_ptr<vrdx::Texture> loadTexture(const std::wstring& key, std::wstring* warnings) = 0;
  virtual std::shared_ptr<vrdx::Geometry> loadGeometry(const std::wstring& key, std::wstring* warnings) = 0;
  virtual std::shared_ptr<vrdx::CTString> loadText(const std::wstring& key, std::wstring* warnings) = 0;
  virtual std::shared_ptr<vrdx::Table> loadTable(const std::wstring& key, std::wstring* warnings) = 0;
  virtual void loadMaterials(const std::wstring& key, std::vector<std::shared_ptr<vrdx::Material>>& materials,
                             std::wstring* warnings) = 0;
};

/// Assets through the data backend, with the derivation's cache and resolve
/// map (neither owned; both outlive this object).
class DataBackendAssets final : public AssetBackend {
public:
  DataBackendAssets(vrd::Cache* cache, const vrdx::ResolveMap* resolveMap) : mCache(cache), mResolveMap(resolveMap) {}
  std::shared_ptr<vrdx::URI> lookupKey(const std::wstring& key) const override;
  std::shared_ptr<vrdx::Texture> loadTexture(const std::wstring& key, std::wstring* warnings) override;
  std::shared_ptr<vrdx::Geometry> loadGeometry(const std::wstring& key, std::wstring* warnings) override;
  std::shared_ptr<vrdx::CTString> loadText(const std::wstring& key, std::wstring* warnings) override;
  std::shared_ptr<vrdx::Table> loadTable(const std::wstring& key, std::wstring* warnings) override;
  void loadMaterials(const std::wstring& key, std::vector<std::shared_ptr<vrdx::Material>>& materials,
                     std::wstring* warnings) override;

private:
  vrd::Cache* mCache;
  const vrdx::ResolveMap* mResolveMap;
};

#endif // VRD_CORE_DERIVATION_ASSETBACKEND_H
