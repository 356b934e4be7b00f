//===- core/derivation/GeometryConverter.cpp - Shape geometry for encoders ===//
#include "core/derivation/GeometryConverter.h"

#include "core/assets/BuiltinAssets.h"
#include "core/geometry/GeometryImpl.h"
#include "core/meshes/TrimPlaneImpl.h"

#include "vrdx/MaterialBuilder.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/URI.h"

#include "util/TrimPlane.h"

#include <stdexcept>

namespace {

/// Registration stamps of every converter, so that none repeats.
std::atomic<uint64_t> gNextRegistrationStamp{1};

} // namespace

GeometryConverter::GeometryConverter() {
  // registerLocked expects the mutex to be held, so the constructor takes it too.
  std::lock_guard<std::mutex> lock(mMutex);
  const auto cube = vrdx::BuiltinAssets::getBuiltinGeometry(vrdx::URI::create(L"builtin:cube"));
  registerLocked(cube, false);
  // New shapes carry the process-wide unit cube, which is not the cube
  // geometry's own core form; both stand for the same asset.
  GeometryAssetProxyRef unitCube = vrdx::BuiltinAssets::createUnitCube();
  // The address is read before the proxy is moved into the entry; afterwards unitCube no longer
  // holds it.
  const GeometryAssetProxy* key = unitCube.get();
  mGeometries[key] = GeometryEntry{std::move(unitCube), cube};
}

// Lookup, conversion and insertion happen under one lock, so two threads asking for the same proxy
// get the same object.
std::shared_ptr<vrdx::Geometry> GeometryConverter::getGeometry(const GeometryAssetProxyRef& proxy) {
  std::lock_guard<std::mutex> lock(mMutex);
  const auto it = mGeometries.find(proxy.get());
  if (it != mGeometries.end())
    return it->second.mGeometry;
  // If the conversion throws, nothing has been inserted yet and the next request tries again. A
  // geometry made here draws no new registration stamp.
  auto geometry = std::make_shared<vrdx::GeometryImpl>(vrdx::URI::create(), proxy);
  mGeometries.emplace(proxy.get(), GeometryEntry{proxy, geometry});
  return geometry;
}

// Also true for a geometry that getGeometry made on demand, not just for registered ones.
bool GeometryConverter::hasGeometry(const GeometryAssetProxyRef& proxy) const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mGeometries.count(proxy.get()) != 0;
}

void GeometryConverter::registerGeometry(const std::shared_ptr<vrdx::Geometry>& geometry, bool cleanup) {
  std::lock_guard<std::mutex> lock(mMutex);
  registerLocked(geometry, cleanup);
}

// The caller must hold mMutex. The mutex is not recursive, so code that already holds it has to
// come here and not to registerGeometry.
void GeometryConverter::registerLocked(const std::shared_ptr<vrdx::Geometry>& geometry, bool cleanup) {
  const auto* impl = dynamic_cast<const vrdx::GeometryImpl*>(geometry.get());
  // The cast yields null for a null pointer as well as for a foreign implementation; both throw
  // before the map or the stamp changes.
  if (impl == nullptr)
    throw std::invalid_argument("GeometryConverter: not a core geometry");
  GeometryAssetProxyRef proxy = impl->getCoreGeometry(nullptr, cleanup);
  const GeometryAssetProxy* key = proxy.get();
  mGeometries[key] = GeometryEntry{std::move(proxy), geometry};
  // The stamp is stored after the entry and still under the lock, so a thread that reads the new
  // stamp and then calls getGeometry finds the new entry. The counter is shared by all converters
  // and starts at 1, which leaves 0 for the time before the first registration.
  mRegistrationStamp.store(gNextRegistrationStamp.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

std::shared_ptr<vrdx::TrimPlane> GeometryConverter::getTrimPlane(const std::shared_ptr<const util::TrimPlane>& plane) {
  std::lock_guard<std::mutex> lock(mMutex);
  const auto it = mTrimPlanes.find(plane.get());
  if (it != mTrimPlanes.end())
    return it->second.mTrimPlane;
  vrdx::MeshBuilder builder;
  // Trim-plane names are narrow; each byte becomes one wide character.
  std::wstring name;
  // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233 even where char
  // is signed.
  for (char byte : plane->mName)
    name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  builder.setName(name);
  vrdx::MaterialBuilder materialBuilder;
  builder.addMaterial(materialBuilder.createShared());
  // All vertices are added in their old order, so the face's indices can be used without
  // remapping.
  for (const auto& v : plane->mVertexCoords) {
    const double xyz[3] = {v.x, v.y, v.z};
    builder.addVertexCoords(xyz);
  }
  // A plane without faces yields a mesh of vertices and a material only; faces after the first are
  // not carried over.
  if (!plane->mFaces.empty()) {
    const auto& indices = plane->mFaces.front().mVertexIndices;
    const uint32_t face = builder.addFace();
    for (uint32_t index : indices)
      builder.addFaceVertexIndex(face, index);
    builder.setFaceMaterialIndex(face, 0);
  }
  auto trimPlane = std::make_shared<vrdx::TrimPlaneImpl>(*plane, builder.createShared(nullptr));
  // The entry holds the core plane as well, so its address stays valid as a key.
  mTrimPlanes.emplace(plane.get(), TrimPlaneEntry{plane, trimPlane});
  return trimPlane;
}
