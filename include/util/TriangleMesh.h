//===- util/TriangleMesh.h - Compact indexed triangle meshes ---------------===//
//
// Positions, triangles as index triples and, when asked for, one normal and
// one uv per position and an edge list. Made by util::Triangulator's index
// mode; immutable once made, so several threads may read one.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_TRIANGLEMESH_H
#define UTIL_TRIANGLEMESH_H

#include "util/GeometryUtils.h"
#include "util/MeshBase.h"
#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <memory>
#include <mutex>
#include <vector>

namespace util {

class VRD_API TriangleMesh : public MeshBase {
public:
  using Points = std::vector<Vector3<double>>;
  using UVVector = std::vector<Vector2<double>>;
  /// Per uv set a vector parallel to the positions, or null for a set that is
  /// not carried.
  using UVList = std::vector<std::unique_ptr<UVVector>>;

  std::unique_ptr<Points> mPositions;
  /// One normal per position, or null.
  std::unique_ptr<Points> mNormals;
  /// Null when no uv set is carried.
  std::unique_ptr<UVList> mUVs;
  /// Triangles: consecutive triples of indices into the positions.
  std::unique_ptr<IndexList> mIndices;
  /// Edges as consecutive index pairs, or null.
  std::unique_ptr<IndexList> mEdges;

  /// Takes all five; null positions or indices become empty ones.
  TriangleMesh(std::unique_ptr<Points> positions, std::unique_ptr<Points> normals, std::unique_ptr<UVList> uvs,
               std::unique_ptr<IndexList> indices, std::unique_ptr<IndexList> edges);
  TriangleMesh(const TriangleMesh&) = delete;
  TriangleMesh& operator=(const TriangleMesh&) = delete;
  ~TriangleMesh() override;

  /// Min x, y, z, max x, y, z of the positions, computed once on the first
  /// call (from any thread); valid for the triangle mesh's life.
  const BoundingBox* getBoundingBox() const;

private:
  mutable std::unique_ptr<BoundingBox> mBoundingBox;
  mutable std::mutex mMutex;
};

} // namespace util

#endif // UTIL_TRIANGLEMESH_H
