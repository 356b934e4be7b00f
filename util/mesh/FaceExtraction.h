//===- util/mesh/FaceExtraction.h - Where extracted meshes came from ------===//
//
// Filled by the operations that cut faces, lines or points out of a mesh into
// meshes of their own, for geometry tracking: per produced mesh, the source
// mesh index, the source vertex of every new vertex and the source record of
// every copied record.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_FACEEXTRACTION_H
#define UTIL_MESH_FACEEXTRACTION_H

#include "util/MeshFace.h"

#include <cstdint>
#include <vector>

namespace util {

struct FaceExtraction {
  /// One source mesh index per produced mesh.
  std::vector<uint32_t> mMeshIndices;
  /// Per produced mesh: the source vertex index of each of its vertices.
  std::vector<IndexList> mVertexSources;
  /// Per produced mesh: the source face, line or point of each record.
  std::vector<IndexList> mFaceSources;

  /// Empties all three lists.
  void reset() {
    mMeshIndices.clear();
    mVertexSources.clear();
    mFaceSources.clear();
  }
};

} // namespace util

#endif // UTIL_MESH_FACEEXTRACTION_H
