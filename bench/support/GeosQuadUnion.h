//===- bench/support/GeosQuadUnion.h - The GEOS peer of face unions -------===//
//
// Quads as GEOS polygons in one collection and GEOSUnaryUnion of it: the
// peer of the planar face merges and unions, geometry creation included.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_SUPPORT_GEOSQUADUNION_H
#define VRD_BENCH_SUPPORT_GEOSQUADUNION_H

#include "util/Mesh.h"

#include <geos_c.h>

#include <array>
#include <utility>
#include <vector>

namespace vrdbench {

/// Four corners in the plane, in boundary order.
using PlanarQuad = std::array<std::pair<double, double>, 4>;

/// The quad faces of \p mesh as (x, y), or as (x, z) with \p groundPlane.
inline std::vector<PlanarQuad> planarQuadsOf(const util::Mesh& mesh, bool groundPlane) {
  std::vector<PlanarQuad> quads;
  quads.reserve(mesh.mFaces.size());
  for (const util::MeshFace& face : mesh.mFaces) {
    PlanarQuad quad;
    for (unsigned k = 0; k < 4; ++k) {
      const util::Vector3<double>& p = mesh.mVertexCoords[face.mVertexIndices[k]];
      quad[k] = {p.x, groundPlane ? p.z : p.y};
    }
    quads.push_back(quad);
  }
  return quads;
}

/// The number of parts of the union of \p quads.
inline int geosUnaryUnionParts(GEOSContextHandle_t context, const std::vector<PlanarQuad>& quads) {
  std::vector<GEOSGeometry*> polygons;
  polygons.reserve(quads.size());
  for (const PlanarQuad& quad : quads) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(context, 5, 2);
    for (unsigned k = 0; k < 5; ++k)
      GEOSCoordSeq_setXY_r(context, seq, k, quad[k % 4].first, quad[k % 4].second);
    polygons.push_back(GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, seq), nullptr, 0));
  }
  GEOSGeometry* collection = GEOSGeom_createCollection_r(context, GEOS_GEOMETRYCOLLECTION, polygons.data(),
                                                         static_cast<unsigned>(polygons.size()));
  GEOSGeometry* united = GEOSUnaryUnion_r(context, collection);
  const int parts = GEOSGetNumGeometries_r(context, united);
  GEOSGeom_destroy_r(context, united);
  GEOSGeom_destroy_r(context, collection);
  return parts;
}

} // namespace vrdbench

#endif // VRD_BENCH_SUPPORT_GEOSQUADUNION_H
