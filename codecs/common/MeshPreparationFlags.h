//===- codecs/common/MeshPreparationFlags.h - Flags from mesh options -----===//
//
// The mesh encoders share a block of options with the same names and
// meanings (atlases, triangulation, vertex normals, vertex, normal and uv
// merging, holes); each one sets the preparation flags from them the same
// way, after deciding instancing and merging itself.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_COMMON_MESHPREPARATIONFLAGS_H
#define VRD_CODECS_COMMON_MESHPREPARATIONFLAGS_H

#include "vrdx/EncodePreparator.h"

namespace common {

/// Sets on \p flags what \p settings' shared mesh options say, with the
/// vertices moved by the three values of \p offset.
/// \p settings has the members createTextureAtlases, maxAtlasDim,
/// atlasAddWrapBorder, triangulateMeshes, vertexNormals, mergeVertices,
/// vertexPrecision, mergeNormals, normalPrecision, mergeTexcoords,
/// texcoordPrecision and facesWithHoles.
template <typename Settings>
vrdx::EncodePreparator::PreparationFlags& setMeshOptionFlags(vrdx::EncodePreparator::PreparationFlags& flags,
                                                             const Settings& settings, const double* offset) {
  return flags.createTextureAtlases(settings.createTextureAtlases)
      .maxAtlasDim(settings.maxAtlasDim)
      .atlasAddWrapBorder(settings.atlasAddWrapBorder)
      .triangulate(settings.triangulateMeshes)
      .offset(offset)
      .processVertexNormals(static_cast<vrdx::VertexNormalProcessor::Action>(settings.vertexNormals))
      .mergeVertices(settings.mergeVertices)
      .mergeToleranceVertices(static_cast<float>(settings.vertexPrecision))
      .cleanupVertexNormals(settings.mergeNormals)
      .mergeToleranceNormals(static_cast<float>(settings.normalPrecision))
      .cleanupUVs(settings.mergeTexcoords)
      .mergeToleranceUVs(static_cast<float>(settings.texcoordPrecision))
      .processHoles(static_cast<vrdx::HoleProcessor::Action>(settings.facesWithHoles));
}

} // namespace common

#endif // VRD_CODECS_COMMON_MESHPREPARATIONFLAGS_H
