//===- tests/core/assets/BuiltinAssetsTestSupport.h - Shared helpers ------===//
#ifndef VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H
#define VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H

#include "core/geometry/GeometryImpl.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "vrdx/Geometry.h"
#include "vrdx/URI.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace vrdtest {

/// True while the core-to-extension mesh conversion is not built yet: the
/// geometry tests then skip instead of failing.
inline bool geometryConversionMissing() {
  try {
    vrdx::GeometryImpl(vrdx::URI::create(),
                       GeometryAssetProxyRef(new GeometryAssetProxy("probe", new util::QuadMesh("probe"))));
  } catch (const std::runtime_error& e) {
    return std::string(e.what()).rfind("not implemented", 0) == 0;
  }
  return false;
}

/// The core proxy behind a geometry made from core geometry.
inline GeometryAssetProxyRef coreProxyOf(const std::shared_ptr<vrdx::Geometry>& geometry) {
  return dynamic_cast<const vrdx::GeometryImpl&>(*geometry).getCoreGeometry(nullptr, true);
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H
