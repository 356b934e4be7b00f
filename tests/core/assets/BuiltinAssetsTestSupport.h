//===- tests/core/assets/BuiltinAssetsTestSupport.h - Shared helpers ------===//
#ifndef VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H
#define VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H

#include "core/geometry/GeometryImpl.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/Geometry.h"
#include "vrdx/URI.h"

#include <memory>
#include <string>

namespace vrdtest {

/// The core proxy behind a geometry made from core geometry.
inline GeometryAssetProxyRef coreProxyOf(const std::shared_ptr<vrdx::Geometry>& geometry) {
  return dynamic_cast<const vrdx::GeometryImpl&>(*geometry).getCoreGeometry(nullptr, true);
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_ASSETS_BUILTINASSETSTESTSUPPORT_H
