//===- util/skeleton/OffsetBuilder.h - Offset faces read off a skeleton ---===//
//
// Internal to this folder (CGAL types): the offset kernel's builder, and the
// CGAL oracle libraries of the tests.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_SKELETON_OFFSETBUILDER_H
#define UTIL_SKELETON_OFFSETBUILDER_H

#include "util/Mesh.h"
#include "util/skeleton/CgalSkeleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cgal {

/// Where the offset line at |distance| crosses the edges of one skeleton,
/// and the faces assembled from those crossings: the border band (one face
/// per skeleton face) and the inside outlines. Everything is built at
/// construction.
class OffsetBuilder {
public:
  /// \p ringSizes: the corner counts of the rings, for the border order of
  /// a shrink with holes; may be null.
  OffsetBuilder(const Skeleton& skeleton, double meanHeight, double distance, bool holes, bool reverse,
                const std::vector<uint32_t>* ringSizes);

  /// Takes the other builder's coordinates and border faces, and its inside
  /// faces reversed when both have inside faces.
  void append(const OffsetBuilder& other);
  /// The border faces, then the inside faces with their hole list; every
  /// coordinate moved by \p offset.
  std::unique_ptr<util::Mesh> createMesh(const std::string& name, const util::Material& material,
                                         const util::Vector3<double>& offset) const;

  const std::vector<util::Vector3<double>>& coordinates() const { return mCoords; }
  const std::vector<util::MeshFace>& borderFaces() const { return mBorderFaces; }
  const std::vector<util::MeshFace>& insideFaces() const { return mInsideFaces; }

private:
  using Halfedge = Skeleton::Halfedge_const_handle;

  void computeCrossings(const Skeleton& skeleton);
  void buildBorderFaces(const Skeleton& skeleton, bool holes, const std::vector<uint32_t>* ringSizes);
  void buildInsideFaces(const Skeleton& skeleton);
  uint32_t indexOf(uint32_t key, const util::Vector3<double>& p);
  uint32_t crossingIndex(Halfedge h);
  uint32_t vertexIndex(Skeleton::Vertex_const_handle v);

  double mMeanHeight;
  double mDistance;
  double mReach; ///< |distance|
  std::vector<util::Vector3<double>> mCoords;
  std::vector<util::MeshFace> mBorderFaces;
  std::vector<util::MeshFace> mInsideFaces;
  std::map<uint32_t, uint32_t> mVertexIndex;
  std::map<int, util::Vector3<double>> mCrossings;
  std::set<int> mBeyond;
};

/// The hole list of a face list whose faces from \p firstInside on are
/// offset outlines: outlines (normal z > 0) with the candidates inside them.
util::IndexList buildInsideHoleList(const std::vector<util::Vector3<double>>& coords,
                                    const std::vector<util::MeshFace>& faces, uint32_t firstInside);

} // namespace cgal

#endif // UTIL_SKELETON_OFFSETBUILDER_H
