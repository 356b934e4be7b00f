//===- tests/core/geometry/GeometryTestSupport.h - Meshes and converters --===//
#ifndef VRD_TESTS_CORE_GEOMETRY_GEOMETRYTESTSUPPORT_H
#define VRD_TESTS_CORE_GEOMETRY_GEOMETRYTESTSUPPORT_H

#include "core/geometry/GeometryImpl.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrdtest {

/// An axis-aligned quad in the plane y = 0 from (x0, z0) to (x1, z1).
inline std::shared_ptr<vrdx::Mesh> makeQuadMesh(const std::wstring& name, double x0, double z0, double x1, double z1) {
  vrdx::MeshBuilder builder;
  builder.setName(name);
  builder.addVertexCoords({x0, 0, z0, x0, 0, z1, x1, 0, z1, x1, 0, z0});
  builder.addFace({0, 1, 2, 3}, {}, 0, {}, {});
  return builder.createSharedAndReset();
}

/// A core proxy of one quad mesh from (x0, z0) to (x1, z1) at height y.
inline GeometryAssetProxyRef makeQuadProxy(const std::string& name, double x0, double z0, double x1, double z1,
                                           double y = 0.0) {
  std::vector<util::Vector3<double>> coords = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
  std::vector<util::MeshFace> faces;
  faces.emplace_back(util::IndexList{0, 1, 2, 3}, util::Vector3<double>(0, 1, 0));
  return GeometryAssetProxyRef(new GeometryAssetProxy(name, new util::Mesh("quad", coords, faces)));
}

/// Two quads side by side with one normal; only the first names it, so the
/// conversion gives the second its face normal and says so.
inline std::shared_ptr<vrdx::Mesh> makeQuadsMissingANormal() {
  vrdx::MeshBuilder builder;
  builder.setName(L"pair");
  builder.addVertexCoords({0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0, 0});
  builder.addNormalCoords(std::vector<double>{0, 1, 0});
  builder.addFace({0, 1, 2, 3}, {}, 0, {0, 0, 0, 0}, {});
  builder.addFace({3, 2, 4, 5}, {}, 0, {}, {});
  return builder.createSharedAndReset();
}

/// A stand-in for the extension-to-core conversion that counts its runs per
/// cache entry (centred or not, clean-up on or off), can fail its next runs,
/// and answers a fresh proxy with a text and a centroid that tell the entries
/// apart.
struct CountingConverter {
  static std::array<std::atomic<int>, 4>& runs() {
    static std::array<std::atomic<int>, 4> counts;
    return counts;
  }
  /// Runs that throw before the first one that succeeds.
  static std::atomic<int>& failuresLeft() {
    static std::atomic<int> left{0};
    return left;
  }
  static void reset() {
    for (std::atomic<int>& count : runs())
      count = 0;
    failuresLeft() = 0;
  }
  static int entryOf(const double* centroid, bool cleanup) { return (centroid ? 2 : 0) + (cleanup ? 0 : 1); }

  static GeometryAssetProxyRef convert(const std::wstring& name, const std::vector<std::shared_ptr<vrdx::Mesh>>&,
                                       double* centroid, std::wstring* messages, std::vector<uint32_t>* cornerOrigins,
                                       bool cleanup) {
    const int entry = entryOf(centroid, cleanup);
    ++runs()[entry];
    if (messages)
      messages->append(L"converted " + name + L" for entry " + std::to_wstring(entry) + L"\n");
    if (failuresLeft().fetch_sub(1) > 0)
      throw std::runtime_error("conversion failed");
    if (centroid) {
      centroid[0] = entry;
      centroid[1] = 10.0 * entry;
      centroid[2] = 100.0 * entry;
    }
    if (cornerOrigins)
      *cornerOrigins = {3, 2, 1, 0};
    return makeQuadProxy("converted", 0, 0, 1, 1);
  }

  /// Counts like convert, then runs the real conversion.
  static GeometryAssetProxyRef countThenConvert(const std::wstring& name,
                                                const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                                double* centroid, std::wstring* messages,
                                                std::vector<uint32_t>* cornerOrigins, bool cleanup) {
    ++runs()[entryOf(centroid, cleanup)];
    return convertMeshesToCoreGeometry(name, meshes, centroid, messages, cornerOrigins, cleanup);
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_GEOMETRY_GEOMETRYTESTSUPPORT_H
