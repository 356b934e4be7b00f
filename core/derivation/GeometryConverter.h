//===- core/derivation/GeometryConverter.h - Shape geometry for encoders --===//
#ifndef VRD_CORE_DERIVATION_GEOMETRYCONVERTER_H
#define VRD_CORE_DERIVATION_GEOMETRYCONVERTER_H

#include "util/mesh/GeometryAssetProxy.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace util {
class TrimPlane;
}
namespace vrdx {
class Geometry;
class TrimPlane;
} // namespace vrdx

/// Turns the core geometry of a derivation's shapes and their trim planes
/// into extension objects, one object per core object, so that shapes
/// sharing an inserted asset share its geometry (instancing). Entries are
/// keyed by identity and keep their key alive, so an address is never
/// reused while it is a key. Every operation holds the one mutex throughout.
class GeometryConverter {
public:
  /// Registers the geometry of "builtin:cube", which new shapes carry.
  GeometryConverter();
  GeometryConverter(const GeometryConverter&) = delete;
  GeometryConverter& operator=(const GeometryConverter&) = delete;

  /// The geometry of \p proxy: the registered one, or a new geometry with
  /// the empty URI made on the first request. Errors of the conversion
  /// propagate.
  std::shared_ptr<vrdx::Geometry> getGeometry(const GeometryAssetProxyRef& proxy);
  bool hasGeometry(const GeometryAssetProxyRef& proxy) const;
  /// Changes with every registration, and no two converters of the process
  /// ever show the same value: while it reads the same, getGeometry answers
  /// every proxy as it did.
  uint64_t getRegistrationStamp() const { return mRegistrationStamp.load(std::memory_order_acquire); }
  /// Makes \p geometry the extension form of its core geometry for
  /// \p cleanup, replacing an earlier one.
  void registerGeometry(const std::shared_ptr<vrdx::Geometry>& geometry, bool cleanup);
  /// The extension form of \p plane: its first face over all its vertices,
  /// with one default material. Errors of the mesh builder propagate.
  std::shared_ptr<vrdx::TrimPlane> getTrimPlane(const std::shared_ptr<const util::TrimPlane>& plane);

private:
  struct GeometryEntry {
    GeometryAssetProxyRef mKey;
    std::shared_ptr<vrdx::Geometry> mGeometry;
  };
  struct TrimPlaneEntry {
    std::shared_ptr<const util::TrimPlane> mKey;
    std::shared_ptr<vrdx::TrimPlane> mTrimPlane;
  };

  void registerLocked(const std::shared_ptr<vrdx::Geometry>& geometry, bool cleanup);

  mutable std::mutex mMutex;
  std::atomic<uint64_t> mRegistrationStamp{0};
  std::unordered_map<const GeometryAssetProxy*, GeometryEntry> mGeometries;
  std::unordered_map<const util::TrimPlane*, TrimPlaneEntry> mTrimPlanes;
};

#endif // VRD_CORE_DERIVATION_GEOMETRYCONVERTER_H
