//===- core/geometry/GeometryConversion.cpp - Core <-> extension meshes ---===//
#include "core/geometry/GeometryConversion.h"

#include <stdexcept>

// Refuses every call with std::runtime_error; the output list is not touched.
void convertCoreGeometryToMeshes(const GeometryAssetProxyRef&, const TextureRegionsPerMesh&,
                                 const util::Vector3<double>&, std::vector<std::shared_ptr<vrdx::Mesh>>&,
                                 const MaterialCache*) {
  throw std::runtime_error("not implemented: convertCoreGeometryToMeshes");
}

// Throws before the centroid, the messages or the corner origins are written, so the caller's
// variables keep their values.
GeometryAssetProxyRef convertMeshesToCoreGeometry(const std::wstring&, const std::vector<std::shared_ptr<vrdx::Mesh>>&,
                                                  double*, std::wstring*, std::vector<uint32_t>*, bool) {
  throw std::runtime_error("not implemented: convertMeshesToCoreGeometry");
}
