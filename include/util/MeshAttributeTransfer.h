//===- util/MeshAttributeTransfer.h - Normals, uvs and heights onto rebuilt meshes ===//
//
// Operations that rebuild a planar geometry from 2D outlines lose the source's
// vertex normals, texture coordinates and, for a non-planar source, heights.
// The source is captured once in a local frame whose y axis is the surface
// normal, triangulated and flattened; every rebuilt mesh then takes its
// attributes from the captured triangle above or below each corner.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHATTRIBUTETRANSFER_H
#define UTIL_MESHATTRIBUTETRANSFER_H

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/TriangleMesh.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace util {

class FlatTriangleGrid;
class Triangulator;

/// Three vertex indices of \p triangles and weights summing to 1 for the
/// point \p P: the first triangle (index order) the line through P along
/// \p direction crosses (bounds included); otherwise, with P projected along
/// the direction onto the plane through the first position with normal
/// \p normal, area coordinates in the triangle with the nearest edge
/// (\p outsideByArea; they may be negative), or linear weights along the
/// nearest edge (third weight 0). Ties go to the first triangle and edge.
/// \pre \p triangles has a triangle
VRD_API void findInterpolationWeights(const Vector3<double>& P, const Vector3<double>& direction,
                                      const TriangleMesh& triangles, const Vector3<double>& normal, uint32_t& i0,
                                      uint32_t& i1, uint32_t& i2, double& w0, double& w1, double& w2,
                                      bool outsideByArea);

/// A captured source geometry whose normals, uv coordinates and heights are
/// carried onto rebuilt meshes. Immutable after construction.
class VRD_API MeshAttributeTransfer {
public:
  /// Transfer uv coordinates, normals, heights.
  static constexpr uint16_t kTransferUVs = 1;
  static constexpr uint16_t kTransferNormals = 2;
  static constexpr uint16_t kTransferHeights = 4;

  /// Captures \p source (at least one face with a corner): mode 0 takes the
  /// frame of face 0, mode 1 the world y axis, any other mode the world axis
  /// closest to face 0's normal. Heights are transferred for modes other
  /// than 0 and for a source that is not planar within 0.1 degrees (face by
  /// face, tilted holes of face 0 included).
  MeshAttributeTransfer(Triangulator& triangulator, const Mesh& source, int32_t mode, bool outsideByArea);
  MeshAttributeTransfer(const MeshAttributeTransfer&) = delete;
  MeshAttributeTransfer& operator=(const MeshAttributeTransfer&) = delete;
  ~MeshAttributeTransfer();

  /// Replaces \p target by a new mesh with the captured attributes
  /// interpolated at its corners and vertices (normals and uvs merged within
  /// 1e-8, face normals recomputed after heights); keeps its name, material,
  /// holes, tag sets and per-vertex layer 0. Nothing happens when nothing is
  /// transferred or the capture holds no triangle.
  void apply(std::unique_ptr<Mesh>& target) const;

  std::unique_ptr<TriangleMesh> mTriangles;
  Matrix<double> mToLocal;
  Matrix<double> mToWorld;
  std::vector<Vector3<double>> mLocalCoords;
  uint16_t mTransferFlags = 0;
  uint8_t mOutsideByArea = 0;

private:
  // Buckets of mTriangles, so that a corner's search reads the triangles
  // near it only.
  std::unique_ptr<FlatTriangleGrid> mGrid;
};

} // namespace util

#endif // UTIL_MESHATTRIBUTETRANSFER_H
