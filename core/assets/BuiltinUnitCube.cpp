//===- core/assets/BuiltinUnitCube.cpp - The geometry of a new shape ------===//
#include "core/assets/BuiltinAssets.h"

#include "util/mesh/GeometryAssetProxy.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <string>

namespace vrdx {

GeometryAssetProxyRef BuiltinAssets::createUnitCube() {
  // The count taken here is never given back: shapes share the proxy until
  // the process ends, and it must not go when the last of them does.
  static GeometryAssetProxy* const cube = [] {
    const std::string name = "builtin:cube";
    auto* proxy = new GeometryAssetProxy(name, new util::CubeMesh(name));
    proxy->addRef();
    return proxy;
  }();
  return GeometryAssetProxyRef(cube);
}

} // namespace vrdx
