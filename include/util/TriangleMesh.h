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

  /// True when some triangle of this mesh (outer loop) meets some triangle
  /// of the other list (inner loop), by intersectTriangles; the first such
  /// pair ends the search.
  bool intersects(const Points& otherVertices, const IndexList& otherIndices) const;

  /// True when some triangle of the other list lies with all three corners
  /// closer than 2·d (strictly) to the plane of some triangle of this mesh
  /// and, projected onto that plane, overlaps it. d = 0 never touches.
  bool touches(const Points& otherVertices, const IndexList& otherIndices, double d) const;

private:
  mutable std::unique_ptr<BoundingBox> mBoundingBox;
  mutable std::mutex mMutex;
};

/// True when \p point lies inside the closed surface of the triangles
/// (index triples into \p vertices; an incomplete last triple is not read):
/// the ray along +y crosses it an odd number of times. Hits within 1e-10 of
/// each other along the ray count once; a hit at the point itself does not
/// count, nor does a triangle whose determinant is below 1e-5 in magnitude.
VRD_API bool isPointInsideMesh(const Vector3<double>& point, const std::vector<Vector3<double>>& vertices,
                               const IndexList& indices);
/// The same over a triangle mesh's positions and triangles.
VRD_API bool isPointInsideMesh(const Vector3<double>& point, const TriangleMesh& mesh);

/// True when the triangles V and U intersect or touch (Möller's interval
/// test without divisions). Plane distances below 1e-7 in magnitude,
/// unnormalised, count as on the plane.
VRD_API bool intersectTriangles(const Vector3<double>& v0, const Vector3<double>& v1, const Vector3<double>& v2,
                                const Vector3<double>& u0, const Vector3<double>& u1, const Vector3<double>& u2);

/// The same for two triangles in one plane of normal \p n, in the
/// coordinate plane that drops n's largest component. Touching edges meet.
VRD_API bool intersectCoplanarTriangles(const Vector3<double>& n, const Vector3<double>& v0, const Vector3<double>& v1,
                                        const Vector3<double>& v2, const Vector3<double>& u0, const Vector3<double>& u1,
                                        const Vector3<double>& u2);

} // namespace util

#endif // UTIL_TRIANGLEMESH_H
