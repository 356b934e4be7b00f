//===- core/processor/AssetInsertion.cpp - Assets as geometry of shapes ---===//
//
// An asset key becomes a counted proxy once per derivation and project: the
// entry, its problems and its proxy are shared by every worker, and a failed
// asset stands in as the built-in unknown asset with a rule error at every
// use. Inserting puts a proxy into the current shape and sets the scope by
// the insert mode; the trim planes then cut it.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/assets/BuiltinAssets.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/geometry/GeometryImpl.h"

#include "util/StringConversion.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using InsertedEntry = AssetCacheEntry<GeometryAssetProxyRef>;

/// Beyond this bounding-box centre an asset is recentred for instancing.
constexpr double kInstancingBound = 10000.0;
/// A kept size is centred in the old scope.
constexpr double kCentring = 0.5;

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
  DerivationContext& context = *mDerivationContext;
  static const std::wstring kNoProject;
  const std::shared_ptr<const std::wstring> prefix = getImportPrefix();
  const std::wstring& project = prefix ? *prefix : kNoProject;
  AssetCache<GeometryAssetProxyRef>& cache = context.mAssetCaches.mInsertedGeometry;
  // Without clean-up every insert loads afresh: the cache holds cleaned
  // geometry only.
  const InsertedEntry* entry = cleanup ? cache.find(project, key) : nullptr;
  if (entry == nullptr) {
    std::wstring found;
    std::shared_ptr<vrdx::URI> uri = AssetAccess::resolveAssetKey(context.mResolveMap, project, key, found);
    std::wstring error;
    std::wstring warnings;
    GeometryAssetProxyRef converted;
    bool recentred = false;
    if (found.empty()) {
      error = L"Geometry asset not found in ResolveMap.";
    } else {
      try {
        DataBackendAssets backend(context.mCache, context.mResolveMap);
        const std::shared_ptr<vrdx::Geometry> geometry = backend.loadGeometry(found, &warnings);
        if (geometry == nullptr)
          throw std::runtime_error("no geometry decoded");
        if (offset != nullptr) {
          const std::vector<double> centre = geometry->getBoundingBox().getCenter();
          double largest = 0.0;
          for (double c : centre)
            largest = std::max(largest, std::fabs(c));
          // Far-off coordinates lose precision in instanced output: such an
          // asset is moved to its centroid, which the insert puts back.
          if (largest > kInstancingBound) {
            const auto* core = dynamic_cast<const vrdx::GeometryImpl*>(geometry.get());
            if (core == nullptr)
              throw std::runtime_error("geometry not made by the geometry builder");
            warnings += L"Coordinates too large for instancing.";
            converted = core->getCoreGeometryCentered(offset, offset + 1, offset + 2, nullptr, nullptr, cleanup);
            recentred = true;
          } else {
            offset[0] = offset[1] = offset[2] = 0.0;
          }
        }
        if (!recentred) {
          context.mGeometryConverter.registerGeometry(geometry, cleanup);
          converted = convert(geometry, cleanup);
        }
      } catch (const std::exception& e) {
        error = util::toUTF16FromUTF8(e.what());
      } catch (...) {
        error = L"Unspecified error.";
      }
    }
    if (error.empty() && (recentred || !cleanup)) {
      if (!warnings.empty())
        reportWarning(L"Asset '" + key + L"' (project '" + project + L"'): warning: '" + warnings + L"'");
      return converted;
    }
    if (uri == nullptr)
      uri = vrdx::URI::create();
    auto fresh = std::make_unique<InsertedEntry>(std::move(converted));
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
                util::toUTF16FromUTF8(entry->mValue->mName) + L"'.");
  return entry->mValue;
}

int Processor::insert(const std::wstring& key, GeometryAssetProxyRef proxy, const util::Vector3<double>* size,
                      bool keepSizeAlign, int32_t upAxis, const util::Vector3<double>* offset) {
  Shape& shape = *mShapeStack.top(true);
  // The old geometry goes, so its tracking layers need no stripping.
  if (shape.mGTNode)
    shape.startGeometryTracking(false);
  shape.setGeometryProxy(std::move(proxy));
  const GeometryAssetProxy& inserted = *shape.mGeometry;
  if (GeometryAssetProxy::countFaces(inserted) == 0) {
    vrdx::LogFormatter(vrd::LOG_WARNING, std::wstring(L"Rule '%ls' : insert : asset '%ls' is empty.")) %
        util::toUTF16FromUTF8(getCurrentRuleName()) % key;
    return 0;
  }
  util::Vector3<double> assetSize;
  if (size != nullptr) {
    if (!keepSizeAlign) {
      shape.mScopeSize = util::Vector3<double>(0.0, 0.0, 0.0);
    } else {
      const util::Vector3<double> d = (shape.mScopeSize - *size) * kCentring;
      if (upAxis == 0)
        shape.translateScopeLocal(util::Vector3<double>(0.0, d.y, d.z));
      else if (upAxis == 2)
        shape.translateScopeLocal(util::Vector3<double>(d.x, d.y, 0.0));
      else
        shape.translateScopeLocal(util::Vector3<double>(d.x, 0.0, d.z));
      shape.mScopeSize = *size;
    }
    assetSize = *size;
  } else {
    const util::BoundingBox box = inserted.getBoundingBox();
    assetSize = util::Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  }
  shape.completeScopeFromAsset(assetSize, offset);
  return shape.trim();
}
