//===- core/tracking/ComponentTracker.h - Tracked vertices of one mesh ----===//
//
// The per-vertex half of a mesh tracker: for one current mesh of a tracked
// shape, which root vertex each tracker vertex stands for and where it last
// was in world space, the vertices that cuts put on tracked edges, and the
// root faces the mesh covers. The mesh points into it through its per-vertex
// layer 0 (current vertex -> tracker vertex, util::kNoIndex for none).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_COMPONENTTRACKER_H
#define VRD_CORE_TRACKING_COMPONENTTRACKER_H

#include "util/MeshFace.h"
#include "util/Vector.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace util {
class Mesh;
} // namespace util

class ComponentTracker {
public:
  struct VertexInfo {
    /// The vertex of the root mesh; util::kNoIndex for a vertex the root
    /// mesh does not have (made by a cut, a merge or a repair).
    uint32_t mRootVertexIndex = util::kNoIndex;
    /// World position, as the last MeshTracker::transformMeshVertices wrote
    /// it.
    util::Vector3<double> mPosition{0.0, 0.0, 0.0};
  };

  ComponentTracker() = default;
  /// One tracker vertex per entry of \p rootVertexIndices, at the origin; no
  /// edge splits; the root faces copied.
  ComponentTracker(const util::IndexList& rootVertexIndices, const util::IndexList& rootFaceIndices);

  /// Gives every vertex of \p mesh without a tracker vertex a new one (root
  /// util::kNoIndex, at the origin), in vertex order: layer 0 is cut or
  /// padded with util::kNoIndex to the vertex count first, then written back
  /// (a mesh without per-vertex layers gets one). Vertex infos only grow.
  void update(util::Mesh& mesh);
  /// Whether \p mesh's layer 0 and the edge splits point at valid tracker
  /// vertices; the problems found are written to \p out, one indented line
  /// each, then a closing line. A mesh without elements passes.
  bool check(const util::Mesh& mesh, std::ostream& out) const;

  std::vector<VertexInfo> mVertexInfos;
  /// Vertices put on tracked edges, in tracker vertex numbers.
  EdgeSplitTracker mEdgeSplitTracker;
  /// The elements of the root mesh the tracked mesh derives from: its points
  /// when it has points, else its lines, else its faces.
  util::IndexList mRootFaceIndices;
};

#endif // VRD_CORE_TRACKING_COMPONENTTRACKER_H
