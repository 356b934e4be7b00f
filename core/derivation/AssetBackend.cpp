//===- core/derivation/AssetBackend.cpp - Where assets come from ----------===//
#include "core/derivation/AssetBackend.h"

#include "core/derivation/AssetRequester.h"

#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

// Forwards each asset request of a derivation to the data backend's static resolvers, adding the
// stored cache and resolve map to the caller's key and warning text. Without a resolve map a key
// look-up answers null, while the loaders pass the null map on. The destructors of both interfaces
// are defined here, so each has one out-of-line virtual function.
AssetBackend::~AssetBackend() = default;
AssetRequester::~AssetRequester() = default;

std::shared_ptr<vrdx::URI> DataBackendAssets::lookupKey(const std::wstring& key) const {
  // The runtime's resolve maps answer their own entry, then the downstream
  // map's.
  return mResolveMap != nullptr ? mResolveMap->resolveKey(key) : nullptr;
}

std::shared_ptr<vrdx::Texture> DataBackendAssets::loadTexture(const std::wstring& key, std::wstring* warnings) {
  return vrdx::DataBackend::resolveTexture(mCache, key, mResolveMap, warnings);
}

std::shared_ptr<vrdx::Geometry> DataBackendAssets::loadGeometry(const std::wstring& key, std::wstring* warnings) {
  return vrdx::DataBackend::resolveGeometry(mCache, key, mResolveMap, warnings);
}

std::shared_ptr<vrdx::CTString> DataBackendAssets::loadText(const std::wstring& key, std::wstring* warnings) {
  return vrdx::DataBackend::resolveText(mCache, key, mResolveMap, warnings);
}

std::shared_ptr<vrdx::Table> DataBackendAssets::loadTable(const std::wstring& key, std::wstring* warnings) {
  return vrdx::DataBackend::resolveTable(mCache, key, mResolveMap, warnings);
}

// The result goes into the caller's vector instead of a return value, since one key can stand for
// several materials.
void DataBackendAssets::loadMaterials(const std::wstring& key, std::vector<std::shared_ptr<vrdx::Material>>& materials,
                                      std::wstring* warnings) {
  vrdx::DataBackend::resolveMaterial(mCache, materials, key, mResolveMap, warnings);
}
