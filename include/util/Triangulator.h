//===- util/Triangulator.h - Triangles from faces with holes ---------------===//
//
// Drives one polygon tessellator object. Mesh mode gives a util::Mesh of
// triangles whose corners keep every per-corner attribute of the corner they
// came from; vertices made where contours cross get interpolated normals and
// uvs. Index mode gives a util::TriangleMesh. A Triangulator is reusable but
// belongs to one thread; owners that run in parallel keep one each.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_TRIANGULATOR_H
#define UTIL_TRIANGULATOR_H

#include "util/Material.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/TriangleMesh.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

class GLUtesselator;

namespace util {

class FaceHoleMap;

class VRD_API Triangulator {
public:
  /// The datum handed to the tessellator with each vertex: mesh mode, the
  /// record the vertex is a corner of and the corner; index mode, no record
  /// and the index of the output vertex.
  struct VertexRef {
    const MeshFace* mFace = nullptr;
    uint32_t mIndex = 0;
  };

  /// Makes the triangle meshes of index mode; one instance per process.
  class VRD_API TriangleMeshFactory {
  public:
    virtual std::unique_ptr<TriangleMesh> create(std::unique_ptr<TriangleMesh::Points> positions,
                                                 std::unique_ptr<TriangleMesh::Points> normals,
                                                 std::unique_ptr<TriangleMesh::UVList> uvs,
                                                 std::unique_ptr<IndexList> indices,
                                                 std::unique_ptr<IndexList> edges) const;
    virtual ~TriangleMeshFactory();
    static const TriangleMeshFactory& instance();
  };

  /// Combined vertices where contours cross that one polygon may make; the
  /// next one is an error. Vertices merged at a repeated position (a
  /// combined vertex at the position of one of the vertices it combines)
  /// do not count.
  static constexpr size_t kMaxCombinedVertices = 512;

  /// Throws std::bad_alloc when the tessellator object cannot be made.
  Triangulator();
  Triangulator(const Triangulator&) = delete;
  Triangulator& operator=(const Triangulator&) = delete;
  ~Triangulator();

  /// Triangles of every face (hole faces go in with their outer face; faces
  /// of fewer than 3 corners are dropped, triangles without holes copied).
  /// \p faceOrigins (optional) receives the source face of every output face.
  /// With \p carryMaterials and \p faceOrigins the material runs follow the
  /// faces. The result has no holes, lines or points and the source's tag
  /// sets. Throws std::runtime_error "Triangulator: not enough space for
  /// combined vertices!" when one polygon's contours cross at more than 512
  /// new vertices and "illegal hole index." for a hole that names no face.
  std::unique_ptr<Mesh> triangulateMesh(const Mesh& mesh, IndexList* faceOrigins, bool carryMaterials);
  /// The same, tessellating only faces with holes; materials follow whenever
  /// \p faceOrigins is given.
  std::unique_ptr<Mesh> triangulateFacesWithHoles(const Mesh& mesh, IndexList* faceOrigins);

  /// Index triples over \p positions (a copy of the mesh's coordinates; new
  /// vertices are appended). \p mode 1 adds the mesh's edges, 2 every line
  /// as the triangle (a, b, b).
  std::unique_ptr<TriangleMesh>
  triangulateToTriangleMesh(const Mesh& mesh, std::unique_ptr<TriangleMesh::Points> positions, int32_t mode);
  /// One output vertex per face corner with its position, normal and uvs
  /// (at most \p maxUVSets sets; a set the mesh lacks but \p material has a
  /// valid texture for takes set 0's coordinates), and the mesh's edges on
  /// the output vertices made last for their ends.
  std::unique_ptr<TriangleMesh> triangulateWithAttributes(const Mesh& mesh, const Material& material,
                                                          uint32_t maxUVSets);

private:
  struct Callbacks;
  friend struct Callbacks;
  struct IndexModeScope;

  enum class Mode : int32_t { Mesh = 0, Index = 1 };

  std::unique_ptr<Mesh> triangulateFaces(const Mesh& mesh, IndexList* faceOrigins, bool carryMaterials,
                                         bool onlyFacesWithHoles);
  /// Calls \p visit (face index, face, its holes or null) for every face
  /// that is a polygon of its own: not a listed hole, 3 corners or more.
  template <typename Visit> void forEachPolygon(const Mesh& mesh, Visit&& visit);
  void resetWorkArea();
  void clearIndexMode();
  /// The holes fed with \p face, each checked to name a face.
  const IndexList* validHoles(const Mesh& mesh, const FaceHoleMap& holes, uint32_t face) const;
  /// Begins, feeds and ends one polygon; output arrives in the callbacks.
  /// Index mode: \p holeStarts (outer face, then each hole) says where each
  /// contour's corners start among the output vertices; null means the
  /// records hold the mesh's vertex indices.
  void tessellate(const Mesh& mesh, uint32_t face, const IndexList* holes, const uint32_t* holeStarts);
  void emitPrimitive();
  void emitTriangle(const VertexRef* a, const VertexRef* b, const VertexRef* c);
  VertexRef* combineVertex(const double coords[3], VertexRef* const neighbours[4], const float weights[4]);
  /// Whether \p coords is the position of one of the \p neighbours.
  bool atNeighbourPosition(const double coords[3], VertexRef* const neighbours[4]) const;
  void combineMeshMode(const double coords[3], VertexRef* const neighbours[4], const double weights[4]);
  void combineIndexMode(const double coords[3], VertexRef* const neighbours[4], const double weights[4]);
  void appendCornerWithAttributes(const Mesh& mesh, const MeshFace& face, uint32_t corner, bool negateFaceNormal);

  GLUtesselator* mTess = nullptr;
  std::vector<const VertexRef*> mPrimitiveVertices;
  int32_t mPrimitiveType = 0;
  Mode mMode = Mode::Mesh;
  const TriangleMeshFactory* mFactory = nullptr;
  // Mesh mode.
  const std::vector<Vector3<double>>* mSrcCoords = nullptr;
  const std::vector<Vector3<double>>* mSrcNormals = nullptr;
  const std::vector<std::vector<Vector2<double>>>* mSrcUVSets = nullptr;
  std::vector<MeshFace> mOutFaces;
  IndexList* mFaceOrigins = nullptr;
  uint32_t mCurrentFaceIndex = 0;
  const MeshFace* mCurrentFace = nullptr;
  bool mScratchReset = false;
  bool mOwnArrays = false;
  MeshFace mScratchFace;
  std::vector<Vector3<double>> mCopyCoords;
  std::vector<Vector3<double>> mCopyNormals;
  std::vector<std::vector<Vector2<double>>> mCopyUVSets;
  // Index mode: the objects being built, handed to the result at the end.
  std::unique_ptr<IndexList> mOutIndices;
  TriangleMesh::Points* mOutCoords = nullptr;
  TriangleMesh::Points* mOutNormals = nullptr;
  TriangleMesh::UVList* mOutUVs = nullptr;
  // Both modes.
  std::vector<VertexRef> mVertexRefs;
  std::vector<int32_t> mUVSetFlags;
  // Records of the combined vertices of the polygon being tessellated. The
  // tessellator keeps pointers to them until the polygon ends: a deque
  // grows without moving them.
  std::deque<VertexRef> mCombined;
  // How many of them lie where contours cross (kMaxCombinedVertices).
  size_t mCrossingVertices = 0;
  // Failures inside the tessellator's callbacks are held here and thrown
  // once the tessellator call has returned; until then output is dropped.
  bool mCombinedOverflow = false;
  std::exception_ptr mCallbackError;
  VertexRef mSpareRecord;
};

/// A new triangle mesh of \p mesh's faces (holes cut out) over a copy of its
/// coordinates, for the point-in-mesh and mesh-contact tests; \p mode goes
/// to triangulateToTriangleMesh (0: triangles only, as every caller asks).
VRD_API std::unique_ptr<TriangleMesh> createTriangleMesh(Triangulator& triangulator, const Mesh& mesh, int32_t mode);

} // namespace util

#endif // UTIL_TRIANGULATOR_H
