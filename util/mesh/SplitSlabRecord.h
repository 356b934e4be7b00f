//===- util/mesh/SplitSlabRecord.h - Where one split slab came from -------===//
//
// Filled by the split and component operations for one result shape while
// geometry is tracked, and read by the mesh tracker that shape's tracking
// node gets: per result mesh, the root mesh it was cut from, the root vertex
// of each of its vertices and the root faces it covers.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_SPLITSLABRECORD_H
#define UTIL_MESH_SPLITSLABRECORD_H

#include "util/MeshFace.h"

#include <vector>

struct SplitSlabRecord {
  /// One root mesh index per result mesh.
  util::IndexList mSourceIndices;
  /// Per result mesh: the root vertex index of each of its vertices
  /// (util::kNoIndex for a vertex the root mesh lacks). Empty altogether
  /// when vertices are not tracked.
  std::vector<util::IndexList> mVertexMaps;
  /// Per result mesh: its root faces (points or lines for such meshes).
  std::vector<util::IndexList> mFaceIndices;
};

#endif // UTIL_MESH_SPLITSLABRECORD_H
