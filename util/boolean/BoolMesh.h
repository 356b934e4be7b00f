//===- util/boolean/BoolMesh.h - Working copy of a boolean operand --------===//
//
// One operand of the mesh boolean engine as a polygon mesh with explicit
// undirected edges (each knowing its faces, each vertex its edges), every
// face attribute carried along, in coordinates scaled by 1,000,000 with
// the source vertices snapped to whole numbers. The engine inserts its
// intersection points and curves here and retriangulates the faces they
// touch; a face with holes is one record whose corners are its outer
// corners followed by each hole's.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_BOOLEAN_BOOLMESH_H
#define VRD_UTIL_BOOLEAN_BOOLMESH_H

#include "util/Material.h"
#include "util/MeshFace.h"
#include "util/Vector.h"
#include "util/boolean/BooleanRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace util {

class Mesh;

class BoolMesh {
public:
  /// The factor from model units to the scaled coordinates.
  static constexpr double kScale = 1000000.0;
  static constexpr size_t kUVSetCount = 10;
  /// A triangle of a face: three corner positions in the face's orientation.
  using Triangle = IndexList;

  struct Vertex {
    Vector3<double> mPosition;
    IndexList mEdges;
    /// Intersection points at this vertex.
    IndexList mPoints;
    /// Tag-set index (the source faces' per-corner layer 11), -1 for none.
    int32_t mTagSet = -1;
    /// A vertex of the source mesh (false for inserted ones).
    bool mSource = false;
  };

  struct Edge {
    uint32_t mFirst = 0;
    uint32_t mSecond = 0;
    IndexList mFaces;
    /// Intersection points inside the edge.
    IndexList mPoints;
    /// The edge lies on an intersection curve.
    bool mOnIntersection = false;
    /// A side of a source face or hole.
    bool mSource = false;
    /// Tag-set index (the source faces' per-corner layer 10 of the side
    /// starting at that corner), -1 for none.
    int32_t mTagSet = -1;
  };

  struct Face {
    explicit Face(const Material& material) : mMaterial(material) {}
    Face(const Face&) = default;
    // A material copy only counts references up: moving the record cannot
    // throw, so the face vector moves its records when it grows.
    Face(Face&&) noexcept = default;
    Face& operator=(const Face&) = default;
    Face& operator=(Face&&) noexcept = default;

    IndexList mCorners;
    /// One normal index per corner, or empty.
    IndexList mNormalIndices;
    /// Per uv set one uv index per corner, or empty.
    std::array<IndexList, kUVSetCount> mUVIndices;
    Vector3<double> mNormal;
    Material mMaterial;
    int32_t mTagSet = -1;
    /// The tag set of the coplanar face of the other operand, -1 for none.
    int32_t mPartnerTagSet = -1;
    bool mHasHoles = false;
    /// The face may touch the other operand.
    bool mCandidate = false;
    IndexList mEdges;
    /// Intersection points inside the face.
    IndexList mPoints;
    /// 0 unlabelled, 1 inside, 2 outside, 4 coplanar with the same
    /// orientation, 8 coplanar with the opposite orientation.
    int32_t mLabel = 0;
  };

  uint32_t mOperand = 0;
  std::vector<Vertex> mVertices;
  std::vector<Edge> mEdges;
  std::vector<Face> mFaces;
  std::vector<Vector3<double>> mNormals;
  std::vector<std::vector<Vector2<double>>> mUVSets;
  /// Every face index, in the order the result is assembled in.
  IndexList mFaceOrder;

  /// The working copy of \p mesh as operand \p operand (0 or 1): its
  /// vertices snapped to the scaled grid (std::round, halves away from
  /// zero), one face record per face that is no hole, holes folded into
  /// their outer face's record, normals and uv sets copied.
  BoolMesh(const Mesh& mesh, uint32_t operand);

  /// The edge between a and b (either way round), found through a's
  /// edges: with \p addFaceIfFound \p face is added to it (and it to the
  /// face's edges), its flags and tag left alone. Otherwise a new edge
  /// (a, b) of \p face with \p source and \p tag, added to the face's
  /// edges and to a's and b's. Answers the edge index.
  uint32_t addEdge(uint32_t a, uint32_t b, uint32_t face, bool source, int32_t tag, bool addFaceIfFound);
  /// The edge between a and b (either way round), or -1.
  int64_t findEdge(uint32_t a, uint32_t b) const;
  /// Adds intersection point \p point to vertex (kind 0), edge (1) or
  /// face (2) \p element; other kinds are ignored.
  void attachPoint(uint32_t kind, uint32_t element, uint32_t point);
  /// The face's normal from its corners' positions (util::computeFaceNormal).
  void updateFaceNormal(uint32_t face);

  /// Makes every intersection point a vertex of this operand (points on
  /// edges split them, points inside faces become corners), adds every
  /// segment as an edge on an intersection curve and retriangulates the
  /// faces that are candidates or have holes. False when a vertex carries
  /// two points, when two points of one edge have the same ordering key or
  /// when a triangulation fails; the mesh is then unusable.
  bool insertIntersections(std::vector<BooleanIntersectionPoint>& points,
                           const std::vector<BooleanIntersectionSegment>& segments);
  /// Splits edge \p edge at its intersection points, ordered along its
  /// dominant axis from its first vertex. False for two equal keys.
  bool splitEdgeAtPoints(uint32_t edge, std::vector<BooleanIntersectionPoint>& points);
  /// Splits edge \p edge = (a, b) at a new vertex at \p position in every
  /// face using it (uvs and normals interpolated); the edge becomes
  /// (a, new) and the piece (new, b) is the last edge added.
  void splitEdge(uint32_t edge, const Vector3<double>& position);
  /// Adds the points inside faces as corners (uvs and normals from the
  /// face's reference triangle) and the segments as edges.
  void insertFacePointsAndSegments(std::vector<BooleanIntersectionPoint>& points,
                                   const std::vector<BooleanIntersectionSegment>& segments);

  /// Replaces every face of more than 3 corners (with \p onlyMarked only
  /// candidates and faces with holes) by the constrained triangulation of
  /// its corners and edges; the pieces of a face follow it in the face
  /// order. With \p recomputeNormals each piece's normal is recomputed.
  /// False when a triangulation fails or an edge is left without a face.
  bool triangulateFaces(bool recomputeNormals, bool onlyMarked);
  /// The triangles of face \p face in the face's orientation, those on its
  /// source sides first, then those on intersection curves (each rotated so
  /// that the side is its first); \p positionMap (one entry per vertex)
  /// receives the corner position of each corner's vertex. False when the
  /// triangulation fails or leaves no triangle.
  bool triangulateFace(uint32_t face, std::vector<Triangle>& triangles, std::vector<uint32_t>& positionMap);
  /// The first triangle takes over the face record, each further one gets
  /// a new face (appended) with the face's attributes.
  void replaceFaceByTriangles(uint32_t face, const std::vector<Triangle>& triangles);

  /// Gives face \p face label \p label and partner tag set \p partner and
  /// floods both over every face reached without crossing an edge on an
  /// intersection curve. An inside/outside label meeting the other one
  /// becomes outside; against a coplanar label it yields in \p flatMode
  /// (coplanar labels stay there) and wins otherwise; a coplanar label
  /// changes a labelled face only in \p flatMode. Always true.
  bool labelRegion(uint32_t face, int32_t label, int32_t partner, bool flatMode);

private:
  std::vector<Vector3<double>> mScratchCoords;
  std::vector<Vector2<double>> mScratchPoints;
  std::vector<std::pair<uint32_t, uint32_t>> mScratchConstraints;
  std::vector<std::array<uint32_t, 3>> mScratchTriangles;

  bool hasAttributes() const;
  uint32_t addInsertedVertex(const Vector3<double>& position);
  void linkTriangleSides(uint32_t face);
};

} // namespace util

#endif // VRD_UTIL_BOOLEAN_BOOLMESH_H
