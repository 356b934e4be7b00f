//===- core/derivation/AssetAccess.h - Assets that rules ask for ----------===//
//
// Rules name assets by short names: relative to the project's asset folder,
// relative to the project, absolute resolve-map keys, or built-in names.
// Each (project, name) is loaded once per derivation; a failed asset gives
// the rule a replacement value and a rule error at every use, and the host
// one problem record.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_ASSETACCESS_H
#define VRD_CORE_DERIVATION_ASSETACCESS_H

#include "core/derivation/AssetCache.h"

#include "util/Material.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AssetBackend;
class AssetRequester;

namespace vrdx {
class CTString;
class Geometry;
class ResolveMap;
class Table;
class Texture;
class URI;
} // namespace vrdx

/// The six asset caches of a derivation, in the order their problems reach
/// the host.
struct AssetCaches {
  AssetCache<GeometryAssetProxyRef> mInsertedGeometry;
  AssetCache<std::shared_ptr<vrdx::Geometry>> mGeometryAssets;
  AssetCache<std::shared_ptr<vrdx::Texture>> mTextures;
  AssetCache<std::shared_ptr<vrdx::CTString>> mTextFiles;
  AssetCache<std::shared_ptr<vrdx::Table>> mTables;
  AssetCache<util::Material> mMaterialFiles;

  /// Appends the problem records of every cache, cache by cache in the order
  /// above.
  void collectProblems(std::vector<std::shared_ptr<vrdx::AssetError>>& out) const;
};

namespace AssetAccess {

/// Answers the URI of a key, or empty.
using KeyLookup = std::function<std::shared_ptr<vrdx::URI>(const std::wstring&)>;

/// The resolve-map key and URI of \p name in \p project: built-in names as
/// they stand (parameterless spheres, cones, cylinders and disks get their
/// default resolution), other names through the project's candidate keys.
/// \p key is cleared and the URI empty when nothing resolves.
std::shared_ptr<vrdx::URI> resolveAssetKey(const KeyLookup& lookup, const std::wstring& project,
                                           const std::wstring& name, std::wstring& key);
std::shared_ptr<vrdx::URI> resolveAssetKey(const vrdx::ResolveMap* resolveMap, const std::wstring& project,
                                           const std::wstring& name, std::wstring& key);
/// The part of resolveAssetKey for names outside the "builtin:" scheme.
std::shared_ptr<vrdx::URI> resolveKeyInProject(const KeyLookup& lookup, const std::wstring& name,
                                               const std::wstring& project, std::wstring& key);
std::shared_ptr<vrdx::URI> resolveKeyInProject(const vrdx::ResolveMap* resolveMap, const std::wstring& name,
                                               const std::wstring& project, std::wstring& key);

/// The texture of \p name, or the built-in unknown texture; never empty. The
/// empty name answers the process-wide empty texture without a look-up.
std::shared_ptr<vrdx::Texture> resolveTexture(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                              const std::wstring& name);
/// The storage object of the texture resolveTexture answers for \p name
/// (the same object the texture holds, not a copy); never empty.
std::shared_ptr<const util::Texture> getTexture(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                                const std::wstring& name);
/// The geometry of \p name, or empty.
std::shared_ptr<vrdx::Geometry> resolveGeometryAsset(AssetCaches& caches, AssetBackend& backend,
                                                     AssetRequester& requester, const std::wstring& name);
/// The text of \p name, or the process-wide empty text; never empty.
std::shared_ptr<vrdx::CTString> loadTextFile(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                             const std::wstring& name);
/// The table of \p name, or the process-wide empty table; never empty.
std::shared_ptr<vrdx::Table> loadTable(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                       const std::wstring& name);
/// The first material of \p name, or the default material.
util::Material loadMaterialFile(AssetCaches& caches, AssetBackend& backend, AssetRequester& requester,
                                const std::wstring& name);

/// The process-wide replacement values.
const std::shared_ptr<vrdx::Texture>& emptyTexture();
const std::shared_ptr<vrdx::CTString>& emptyText();
const std::shared_ptr<vrdx::Table>& emptyTable();

} // namespace AssetAccess

#endif // VRD_CORE_DERIVATION_ASSETACCESS_H
