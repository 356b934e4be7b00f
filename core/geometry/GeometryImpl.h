//===- core/geometry/GeometryImpl.h - The geometry of the extension API ---===//
//
// The one implementation of vrdx::Geometry: the meshes, their box and
// attributes, and the core forms of the meshes, each converted on its first
// request and kept for the geometry's life.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_GEOMETRY_GEOMETRYIMPL_H
#define VRD_CORE_GEOMETRY_GEOMETRYIMPL_H

#include "core/attributes/AttributablePayload.h"
#include "core/geometry/GeometryConversion.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrdx {

class GeometryImpl final : public Geometry {
public:
  /// The signature of convertMeshesToCoreGeometry.
  using CoreGeometryConverter = GeometryAssetProxyRef (*)(const std::wstring& name,
                                                          const std::vector<std::shared_ptr<Mesh>>& meshes,
                                                          double* centroid, std::wstring* messages,
                                                          std::vector<uint32_t>* cornerOrigins, bool cleanup);

  /// Copies the mesh list and takes over \p attributes (may be null). Throws
  /// std::range_error when there is no mesh; \p attributes is then left to
  /// the caller.
  GeometryImpl(const std::shared_ptr<URI>& uri, const std::vector<std::shared_ptr<Mesh>>& meshes,
               std::unique_ptr<vrd::AttributablePayload>&& attributes);
  /// The extension form of \p proxy, without attributes. The box is the
  /// proxy's own box; the proxy itself is the core form for clean-up on.
  /// A proxy whose meshes all convert to nothing gives a geometry without
  /// meshes.
  GeometryImpl(const std::shared_ptr<URI>& uri, const GeometryAssetProxyRef& proxy);
  ~GeometryImpl() override;

  /// A geometry of the converted meshes of \p proxy, with a URI parsed from
  /// the proxy's name. Throws std::range_error when no mesh results.
  static std::shared_ptr<Geometry> createFromCoreGeometry(const GeometryAssetProxyRef& proxy,
                                                          const TextureRegionsPerMesh& textureRegions,
                                                          const util::Vector3<double>& offset,
                                                          const MaterialCache* materialCache);

  /// The core form of the meshes (converted once per clean-up flag); the
  /// conversion's texts are appended to \p messages on every call.
  GeometryAssetProxyRef getCoreGeometry(std::wstring* messages, bool cleanup) const;
  /// The core form moved by minus the mean vertex, which is answered through
  /// \p x, \p y, \p z. Cached like getCoreGeometry unless \p cornerOrigins is
  /// given: that list is filled by a fresh conversion on every call.
  GeometryAssetProxyRef getCoreGeometryCentered(double* x, double* y, double* z, std::wstring* messages,
                                                std::vector<uint32_t>* cornerOrigins, bool cleanup) const;

  const BoundingBox& getBoundingBox() const override;

  /// Null for a geometry made from core geometry.
  const vrd::AttributablePayload* getAttributes() const { return mAttributes.get(); }

  /// Replaces the conversion the cache runs (tests count and fail
  /// conversions through it). Set before the geometry is shared.
  void setCoreGeometryConverter(CoreGeometryConverter converter) { mConverter = converter; }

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

private:
  struct CoreGeometryCacheEntry {
    std::mutex mLock;
    bool mComputed = false;
    GeometryAssetProxyRef mCoreGeometry;
    std::wstring mMessages;
    double mCentroid[3] = {0.0, 0.0, 0.0};
  };

  /// Entry 0/1: clean-up on/off; 2/3: centred, clean-up on/off.
  static size_t entryIndex(bool centered, bool cleanup) { return (centered ? 2u : 0u) + (cleanup ? 0u : 1u); }
  GeometryAssetProxyRef getCached(bool centered, bool cleanup, double* x, double* y, double* z,
                                  std::wstring* messages) const;
  /// The attribute store, or the empty one for geometry without attributes.
  const Attributable& attributesView() const;

  /// The entry of \p index, made on first use: most geometries are converted
  /// one way only, and four entries cost some hundred bytes per shape.
  CoreGeometryCacheEntry& cacheEntry(size_t index) const;

  mutable std::mutex mCacheEntriesLock;
  mutable std::array<std::unique_ptr<CoreGeometryCacheEntry>, 4> mCoreGeometryCache;
  BoundingBox mBoundingBox;
  std::unique_ptr<vrd::AttributablePayload> mAttributes;
  CoreGeometryConverter mConverter;
};

} // namespace vrdx

#endif // VRD_CORE_GEOMETRY_GEOMETRYIMPL_H
