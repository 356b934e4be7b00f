//===- core/assets/BuiltinGeometries.cpp - The built-in geometries --------===//
#include "core/assets/BuiltinAssets.h"

#include "core/assets/BuiltinGeometryName.h"
#include "core/assets/BuiltinMeshes.h"
#include "core/geometry/GeometryImpl.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/Geometry.h"
#include "vrdx/URI.h"

#include <map>
#include <mutex>
#include <utility>

namespace vrdx {

namespace {

using GeometryPtr = std::shared_ptr<Geometry>;

struct GeometryMemos {
  std::mutex mutex;
  /// Made by the first call of all, with that call's URI.
  GeometryPtr cube;
  std::map<BuiltinGeometryKind, GeometryPtr> fixed;
  std::map<std::pair<uint64_t, uint64_t>, GeometryPtr> spheres;
  std::map<uint64_t, GeometryPtr> cylinders;
  std::map<uint64_t, GeometryPtr> cones;
  std::map<uint64_t, GeometryPtr> disksXY;
  std::map<uint64_t, GeometryPtr> disksYZ;
  std::map<uint64_t, GeometryPtr> disksZX;
};

GeometryMemos& geometryMemos() {
  static GeometryMemos memos;
  return memos;
}

// One mesh in a proxy of the same name; the geometry carries the URI of the
// request that made it.
GeometryPtr makeGeometry(const std::shared_ptr<URI>& uri, const BuiltinGeometryName& name,
                         const std::string& meshName) {
  std::unique_ptr<util::Mesh> mesh = makeBuiltinMesh(name, meshName);
  // The mesh is handed over only once the proxy exists, so a throw on the way
  // frees it; afterwards the holder frees both.
  const GeometryAssetProxyRef proxy(new GeometryAssetProxy(meshName, mesh.get()));
  mesh.release();
  return std::make_shared<GeometryImpl>(uri, proxy);
}

GeometryPtr& memoSlot(GeometryMemos& memos, const BuiltinGeometryName& name) {
  switch (name.kind) {
  case BuiltinGeometryKind::Sphere: return memos.spheres[{name.first, name.second}];
  case BuiltinGeometryKind::Cylinder: return memos.cylinders[name.first];
  case BuiltinGeometryKind::Cone: return memos.cones[name.first];
  case BuiltinGeometryKind::DiskXY: return memos.disksXY[name.first];
  case BuiltinGeometryKind::DiskYZ: return memos.disksYZ[name.first];
  case BuiltinGeometryKind::DiskZX: return memos.disksZX[name.first];
  default: return memos.fixed[name.kind];
  }
}

} // namespace

bool BuiltinAssets::isBuiltinGeometry(const std::shared_ptr<URI>& uri) {
  if (uri->getScheme() != URI::SCHEME_BUILTIN)
    return false;
  return parseBuiltinGeometryName(uri->getPath()).kind != BuiltinGeometryKind::None;
}

std::shared_ptr<Geometry> BuiltinAssets::getBuiltinGeometry(const std::shared_ptr<URI>& uri) {
  // A name with a refused count throws before anything is made, the cube of
  // the first call included.
  const bool builtin = uri->getScheme() == URI::SCHEME_BUILTIN;
  const BuiltinGeometryName name = builtin ? parseBuiltinGeometryName(uri->getPath()) : BuiltinGeometryName();
  GeometryMemos& memos = geometryMemos();
  std::lock_guard<std::mutex> lock(memos.mutex);
  if (!memos.cube) {
    const BuiltinGeometryName cube{BuiltinGeometryKind::Cube, 0, 0};
    memos.cube = makeGeometry(uri, cube, fixedGeometryMeshName(cube.kind));
  }
  if (name.kind == BuiltinGeometryKind::None || name.kind == BuiltinGeometryKind::Cube)
    return memos.cube;
  GeometryPtr& slot = memoSlot(memos, name);
  if (!slot) {
    const std::string fixedMeshName = fixedGeometryMeshName(name.kind);
    // A counted geometry is named by the request that made it.
    slot = makeGeometry(uri, name, fixedMeshName.empty() ? uri->string() : fixedMeshName);
  }
  return slot;
}

} // namespace vrdx
