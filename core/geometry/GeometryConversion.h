//===- core/geometry/GeometryConversion.h - Core <-> extension meshes -----===//
//
// The two ways between the core's meshes (a GeometryAssetProxy of
// util::Mesh) and the extension API's meshes. Both only read their inputs
// and build new objects, so they may run on several threads at once.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_GEOMETRY_GEOMETRYCONVERSION_H
#define VRD_CORE_GEOMETRY_GEOMETRYCONVERSION_H

#include "util/Material.h"
#include "util/Vector.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Material;
class Mesh;
} // namespace vrdx

/// The texture regions of one uv set of one core mesh.
struct UVSetTextureRegions {
  /// Four values per region; the first four are the default region, which
  /// every extension uv set has already and which is not carried over.
  std::vector<double> regionCoords;
  /// One per polygon face of the core mesh, indexing the regions with the
  /// default region as 0.
  std::vector<uint32_t> faceRegionIndices;
};

/// Per core mesh, in the proxy's order, one record per uv set; a list may be
/// shorter than the number of uv sets, or empty.
using TextureRegionsPerMesh = std::vector<std::vector<UVSetTextureRegions>>;

/// Orders materials by their own values (defaults take no part).
struct MaterialOwnValuesLess {
  bool operator()(const util::Material& a, const util::Material& b) const { return a.getValues() < b.getValues(); }
};

/// Extension materials made once per core material value.
using MaterialCache = std::map<util::Material, std::shared_ptr<vrdx::Material>, MaterialOwnValuesLess>;

/// Appends one extension mesh per core mesh of \p proxy that has faces,
/// lines or points, each vertex moved by \p offset. With a material cache,
/// every material must be in it.
void convertCoreGeometryToMeshes(const GeometryAssetProxyRef& proxy, const TextureRegionsPerMesh& textureRegions,
                                 const util::Vector3<double>& offset, std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const MaterialCache* materialCache);

/// A new proxy named with the UTF-8 form of \p name holding the repaired and
/// cleaned core form of \p meshes. \p centroid (three doubles) receives the
/// mean vertex, which is then subtracted from every vertex; \p messages
/// receives the repair texts; \p cornerOrigins receives for every face corner
/// of the result the number of the input corner it came from. \p cleanup
/// also removes zero-length edges and zero angles. Throws when no mesh is
/// left.
GeometryAssetProxyRef convertMeshesToCoreGeometry(const std::wstring& name,
                                                  const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                                  double* centroid, std::wstring* messages,
                                                  std::vector<uint32_t>* cornerOrigins, bool cleanup);

#endif // VRD_CORE_GEOMETRY_GEOMETRYCONVERSION_H
