//===- core/geometry/TriangulatedMesh.cpp - Triangulated mesh copies ------===//
#include "core/geometry/GeometryConversion.h"
#include "core/geometry/GeometryImpl.h"

#include "util/Triangulator.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshUtils.h"

#include <memory>
#include <numeric>
#include <vector>

namespace vrdx {
namespace MeshUtils {

namespace {

std::shared_ptr<Mesh> triangulate(const std::shared_ptr<Mesh>& mesh, std::vector<uint32_t>* faceMap) {
  // Centred, so the tessellator works near the origin where coordinates
  // keep their precision; the centroid is added back on the way out.
  double centroid[3] = {0.0, 0.0, 0.0};
  const GeometryAssetProxyRef core = convertMeshesToCoreGeometry(L"", {mesh}, centroid, nullptr, nullptr, true);
  util::IndexList origins;
  util::Triangulator triangulator;
  std::unique_ptr<util::Mesh> triangles =
      triangulator.triangulateMesh(*core->mMeshes.front(), faceMap != nullptr ? &origins : nullptr, false);
  auto proxy = std::make_unique<GeometryAssetProxy>(std::string(), triangles.get());
  triangles.release();
  const GeometryAssetProxyRef result(proxy.release());
  const std::shared_ptr<Geometry> geometry = GeometryImpl::createFromCoreGeometry(
      result, TextureRegionsPerMesh(), util::Vector3<double>(centroid[0], centroid[1], centroid[2]), nullptr);
  if (faceMap != nullptr)
    faceMap->assign(origins.begin(), origins.end());
  return geometry->getMeshes().front();
}

} // namespace

std::shared_ptr<Mesh> createTriangulatedMesh(const std::shared_ptr<Mesh>& mesh, std::vector<uint32_t>* faceMap) {
  try {
    if (mesh)
      return triangulate(mesh, faceMap);
  } catch (...) {
    // The input is the answer, as documented; nothing is logged.
  }
  // The map must fit the mesh that is answered: each face maps to itself.
  if (faceMap != nullptr) {
    faceMap->resize(mesh ? mesh->getFaceCount() : 0);
    std::iota(faceMap->begin(), faceMap->end(), 0u);
  }
  return mesh;
}

} // namespace MeshUtils
} // namespace vrdx
