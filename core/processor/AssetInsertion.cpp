//===- core/processor/AssetInsertion.cpp - Assets as geometry of shapes ---===//
//
// An asset key becomes a counted proxy once per derivation and project: the
// entry, its problems and its proxy are shared by every worker, and a failed
// asset stands in as the built-in unknown asset with a rule error at every
// use.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/assets/BuiltinAssets.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/geometry/GeometryImpl.h"

#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/URI.h"

#include <exception>
#include <stdexcept>

namespace {

using InsertedEntry = AssetCacheEntry<GeometryAssetProxyRef>;

GeometryAssetProxyRef convert(const std::shared_ptr<vrdx::Geometry>& geometry, bool cleanup) {
  const auto* core = dynamic_cast<const vrdx::GeometryImpl*>(geometry.get());
  // Every decoder builds geometry through the geometry builder; anything
  // else has no core form to insert.
  if (core == nullptr)
    throw std::runtime_error("geometry not made by the geometry builder");
  return core->getCoreGeometry(nullptr, cleanup);
}

const GeometryAssetProxyRef& unknownAsset() {
  static const GeometryAssetProxyRef proxy =
      convert(vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::BuiltinAssets::getUnknownAssetURI()), true);
  return proxy;
}

} // namespace

GeometryAssetProxyRef Processor::insertGeometryAsset(const std::wstring& key, double* offset, bool cleanup) {
  if (offset != nullptr)
    throw std::runtime_error("not implemented: Processor::insertGeometryAsset (offset)");
  if (!cleanup)
    throw std::runtime_error("not implemented: Processor::insertGeometryAsset (no clean-up)");

  DerivationContext& context = *mDerivationContext;
  const std::shared_ptr<const std::wstring> prefix = getImportPrefix();
  const std::wstring project = prefix ? *prefix : std::wstring();
  AssetCache<GeometryAssetProxyRef>& cache = context.mAssetCaches.mInsertedGeometry;
  const InsertedEntry* entry = cache.find(project, key);
  if (entry == nullptr) {
    std::wstring found;
    std::shared_ptr<vrdx::URI> uri = AssetAccess::resolveAssetKey(context.mResolveMap, project, key, found);
    std::wstring error;
    std::wstring warnings;
    auto fresh = std::make_unique<InsertedEntry>(GeometryAssetProxyRef());
    if (found.empty()) {
      error = L"Geometry asset not found in ResolveMap.";
    } else {
      try {
        DataBackendAssets backend(context.mCache, context.mResolveMap);
        const std::shared_ptr<vrdx::Geometry> geometry = backend.loadGeometry(found, &warnings);
        if (geometry == nullptr)
          throw std::runtime_error("no geometry decoded");
        context.mGeometryConverter.registerGeometry(geometry, cleanup);
        fresh->mValue = convert(geometry, cleanup);
      } catch (const std::exception& e) {
        error = util::toUTF16FromOSNarrow(e.what());
      } catch (...) {
        error = L"Unspecified error.";
      }
    }
    if (uri == nullptr)
      uri = vrdx::URI::create();
    if (!error.empty()) {
      fresh->setRecord(InsertedEntry::kError, std::make_shared<vrdx::AssetError>(vrdx::AssetError{0, key, uri, error}));
      fresh->mValue = unknownAsset();
    }
    if (!warnings.empty())
      fresh->setRecord(InsertedEntry::kWarning,
                       std::make_shared<vrdx::AssetError>(vrdx::AssetError{1, key, uri, warnings}));
    entry = cache.insert(project, key, std::move(fresh));
  }
  if (entry->mError)
    reportError(L"Asset '" + key + L"' (project '" + project + L"'): error, using '" +
                util::toUTF16FromOSNarrow(entry->mValue->mName) + L"'.");
  return entry->mValue;
}
