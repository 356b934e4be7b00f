//===- util/Mesh.h - The polygon mesh of the core library -----------------===//
//
// Faces (polygons, with holes), lines (two-corner records) or points
// (one-corner records), vertex normals, ten uv sets, per-vertex layers, a
// material or a list of material runs, tag sets and lazily derived data.
// Kernel operations read and write the members directly; a writer that
// changes coordinates, a record list or the holes invalidates the lazy data
// before the next query and keeps these invariants:
//  1. every vertex index of a record is below the coordinate count;
//  2. normal indices are empty or one per corner, below the normal count;
//  3. a record with layers has one value per corner in each; uv layer k
//     values are below the size of uv set k; layer 10/11 values and mTagSet
//     are kNoIndex or below the tag-set count;
//  4. exactly 10 uv sets;
//  5. one material start per entry of mMaterials;
//  6. hole entries other than kNoIndex are face indices; the list is empty
//     or ends with kNoIndex;
//  7. every non-empty per-vertex layer has one value per vertex;
//  8. the lazy data is invalidated after changes, before the next query.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_H
#define UTIL_MESH_H

#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/Matrix.h"
#include "util/MeshBase.h"
#include "util/MeshFace.h"
#include "util/MeshLazyData.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"
#include "vrd/Export.h"

// Selections are passed by pointer or reference only: the declaration spares
// the many files that include this one the whole bitset header.
#include <boost/dynamic_bitset_fwd.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class EdgeSplitTracker;
struct MeshPartRecord;

namespace util {

class FaceHoleMap;
struct FaceExtraction;
class MeshEdgeMap;
class TriangleMesh;
class Triangulator;
class TrimPlane;

/// Per cutter face (or trim plane) the signed distances of a cut mesh's
/// vertices to its plane, extended as the cut adds vertices.
using PlaneDistanceLists = std::vector<std::vector<double>>;
/// One set of trim planes, applied together; the planes stay the caller's.
using TrimPlaneSet = std::vector<const TrimPlane*>;

/// Vertex pairs: edges, or the links of an edge cycle (a cycle is chained
/// when each pair's second vertex is the next pair's first, cyclically).
using EdgeList = std::vector<std::pair<uint32_t, uint32_t>>;

/// Per vertex the primitive records that use it, in record order (a record
/// naming a vertex twice is listed twice).
using VertexRecordMap = std::vector<IndexList>;

/// The polygon mesh. The hole list holds groups (outer face, its hole faces,
/// kNoIndex). With material runs, face f has mMaterials[k] for the last k
/// whose start is at most f.
class VRD_API Mesh : public MeshBase {
public:
  /// The number of uv sets every mesh has.
  static constexpr size_t kUVSetCount = 10;

  std::string mName;
  std::vector<Vector3<double>> mVertexCoords;
  std::vector<Vector3<double>> mVertexNormals;
  std::vector<std::vector<Vector2<double>>> mUVSets;
  std::vector<MeshFace> mFaces;
  std::vector<MeshFace> mLines;
  std::vector<MeshFace> mPoints;
  std::vector<IndexList> mVertexLayers;
  Material mMaterial;
  std::vector<Material> mMaterials;
  IndexList mMaterialStarts;
  IndexList mHoles;
  TagSetTable mTagSets;
  mutable MeshLazyData mLazy;

  // Every constructor copies what it is given, ends with exactly 10 uv sets
  // (padded with empty sets or cut) and leaves the lazy data empty. Without
  // a material the mesh gets the default shader's material.
  explicit Mesh(const std::string& name);
  Mesh(const std::string& name, const Material& material);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
       const Material& material);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<Vector3<double>>& normals,
       const std::vector<MeshFace>& faces);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& lines,
       const std::vector<MeshFace>& points, const Material& material);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<Vector3<double>>& normals,
       const std::vector<std::vector<Vector2<double>>>& uvSets, const std::vector<MeshFace>& faces,
       const Material& material);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<Vector3<double>>& normals,
       const std::vector<std::vector<Vector2<double>>>& uvSets, const std::vector<MeshFace>& faces,
       const Material& material, const IndexList& holes);
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
       const IndexList& holes);
  /// A mesh whose face list is exactly \p face.
  Mesh(const std::string& name, const std::vector<Vector3<double>>& coords, const MeshFace& face);

  /// Copies every member but the lazy data, which starts empty.
  Mesh(const Mesh& other);
  /// A copy with \p material in place of the material and the runs (the
  /// material list and starts end empty).
  Mesh(const Mesh& other, const Material& material);
  /// A copy with every coordinate mapped by \p transform, line, point and
  /// vertex normals by its cofactor matrix (renormalised) and the face
  /// normals recomputed. With \p material that replaces the material and the
  /// runs as above.
  Mesh(const Mesh& other, const Matrix<double>& transform, const Material* material = nullptr);
  /// Moves every member but the lazy data, which starts empty.
  Mesh(Mesh&& other) noexcept;
  /// Copies every member but the lazy data; this mesh's lazy data is dropped.
  Mesh& operator=(const Mesh& other);
  Mesh& operator=(Mesh&& other) noexcept;
  ~Mesh() override;

  /// A new mesh of this class: a full copy with \p transform applied. The
  /// caller owns it.
  virtual std::unique_ptr<Mesh> clone(const Matrix<double>& transform) const;
  /// A new util::Mesh with the transformed coordinates and only the primitive
  /// records (tags only with keepTags). The caller owns it.
  virtual std::unique_ptr<Mesh> cloneGeometry(const Matrix<double>& transform, bool keepTags) const;

  /// A heap mesh that takes over the given containers by swapping (the
  /// caller's end empty); no array is copied.
  static std::unique_ptr<Mesh> createBySwapping(const std::string& name, std::vector<Vector3<double>>& coords,
                                                std::vector<Vector3<double>>& normals,
                                                std::vector<std::vector<Vector2<double>>>& uvSets,
                                                std::vector<MeshFace>& faces, const Material& material,
                                                IndexList& holes);

  /// Appends another mesh (this mesh itself included: it is read from a
  /// copy then).
  void append(const Mesh& other, bool appendMaterials, bool flip);
  /// Appends a mesh given as its members, reconciling holes, uv sets,
  /// normals, per-vertex layer 0, tags and material runs; with flip the
  /// appended faces are reversed and their normals negated. The arguments
  /// must not be this mesh's own members. Throws std::length_error when the
  /// vertex count would reach 0xFFFFFFFF (nothing changed then).
  void appendArrays(const std::vector<Vector3<double>>& coords, const std::vector<Vector3<double>>& normals,
                    const std::vector<std::vector<Vector2<double>>>& uvSets, const std::vector<MeshFace>& faces,
                    const std::vector<MeshFace>& points, const std::vector<MeshFace>& lines, const IndexList& holes,
                    const std::vector<IndexList>& vertexLayers, const Material& material,
                    const std::vector<Material>& materials, const IndexList& materialStarts, const TagSetTable& tagSets,
                    bool appendMaterials, bool flip);

  /// One material for the whole mesh: the runs are emptied.
  void setMaterial(const Material& material);
  /// Material runs; a single entry is setMaterial of it (starts ignored).
  void setMaterials(const std::vector<Material>& materials, const IndexList& starts);
  /// Appends a vertex (kNoIndex in every non-empty per-vertex layer) and
  /// answers its index; the lazy data is left alone. Throws
  /// std::length_error at 0xFFFFFFFF vertices.
  uint32_t addVertex(const Vector3<double>& p);
  void setVertexLayer(uint32_t j, const IndexList& values);
  /// Empties layer j; no layers remain when none has values.
  void removeVertexLayer(uint32_t j);

  // Whole-set uv edits; none invalidates the lazy data.
  /// Set k := (q.x - q.z, q.y) of q = M·(p, 1) per face corner (no sharing).
  void projectUVs(uint32_t k, const Matrix<double>& transform);
  void offsetUVSet(uint32_t k, double du, double dv);
  void scaleUVSet(uint32_t k, double su, double sv);
  /// Empties set k and removes layer k from every face.
  void deleteUVSet(uint32_t k);

  /// 1 faces, 2 lines, 3 points, 0 none (the first non-empty list).
  int getMeshType() const;
  /// True when the mesh has no faces, no lines and no points.
  bool isEmpty() const { return mFaces.empty() && mLines.empty() && mPoints.empty(); }

  /// Makes this mesh a copy of \p other (material first) and drops the lazy
  /// data.
  void assign(const Mesh& other);
  /// Drops every lazily derived item; every change of coordinates, records or
  /// holes is followed by this before the next query.
  void invalidateCaches() { mLazy.clear(); }

  /// mNormal of every face := computeFaceNormal of its corners. Lines,
  /// points and the lazy data are left alone.
  void updateFaceNormals();

  // Queries. The lazily derived items are computed once under the lazy-data
  // lock; the answers stay valid until invalidateCaches.
  /// Min x, y, z, max x, y, z of the vertex coordinates.
  const BoundingBox* getBoundingBox() const;
  /// The box of M·(p, 1) over the coordinates (not cached).
  BoundingBox getBoundingBoxInFrame(const Matrix<double>& transform) const;
  /// The edge-use map of the faces.
  const EdgeUseMap* getEdgeMap() const;
  /// True when the faces have edges and every edge is used exactly twice.
  bool isClosedSurface() const;

  /// Area of the faces less twice the area of every face listed as a hole.
  double getArea() const;
  /// Fewer than 3 corners: false. Every corner turning by 2 degrees or more
  /// must have its turning axis within \p toleranceDegrees of the normal
  /// (either way round).
  bool isFacePlanar(uint32_t face, double toleranceDegrees) const;
  bool isPlanar(double toleranceDegrees) const;
  /// Four corners, no holes, every corner within the tolerance of 90 degrees.
  bool isFaceRectangular(uint32_t face, double toleranceDegrees) const;

  /// Holes in the first group whose outer face is \p outer (0 when none).
  uint32_t getHoleCount(uint32_t outer) const;
  bool isListedHole(uint32_t face) const;

  /// Empties every listed hole face, then drops empty faces and unused
  /// vertices (\p removed receives the dropped face indices).
  void deleteHoles(IndexList* removed = nullptr);

  // Compaction. The primitive list is mPoints, else mLines, else mFaces.
  /// Merges normals within the tolerance (from \p first on); answers how
  /// many went. The lazy data is untouched.
  uint64_t mergeNormals(double tolerance, uint32_t first);
  /// The same for uv set k.
  uint64_t mergeUVs(uint32_t k, double tolerance, uint32_t first);
  /// Drops primitive records without corners, renumbering hole groups and
  /// material starts; \p removed receives the old indices, ascending.
  void removeEmptyFaces(IndexList* removed = nullptr);
  /// Drops vertices no primitive record names (renumbering the selection).
  uint64_t removeUnusedVertices(boost::dynamic_bitset<uint32_t>* selection = nullptr);
  uint64_t removeUnusedNormals();
  uint64_t removeUnusedUVs(uint32_t k);
  uint64_t removeUnusedTagSets();

  // Clean-up steps. They empty records in place (indices stay valid while a
  // step works) and say whether they compact.
  /// Drops repeated consecutive corners and, unless \p noSplit, splits a face
  /// passing a vertex twice into its runs of 3 or more corners (appended; a
  /// single piece keeps the face's index). Unless \p noHoleCheck, empties
  /// holes of empty outer faces and holes lying outside theirs. Unless
  /// \p keepEmptyFaces, drops empty faces (\p removed receives their old
  /// indices). Unused vertices stay.
  bool fixInconsistentFaces(bool keepEmptyFaces, bool noSplit, IndexList* removed, bool noHoleCheck);
  /// Rewrites a hole list after faces were replaced: \p standIns maps a
  /// face to the faces that now stand for it (replacements expand again). A
  /// stand-in E of a hole goes under a stand-in O of its outer face when O
  /// is the only one, or when a corner of E lies inside O and none outside.
  /// With no stand-ins \p out becomes a copy of \p holes.
  static void buildFaceHoleMap(const std::map<uint32_t, IndexList>& standIns, const IndexList& holes,
                               const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                               IndexList& out);
  /// Within each group of face indices, splices a face's whole boundary into
  /// another face whose edge runs back along one of its edges, starting and
  /// ending inside it by more than \p a (both ends within \p a of the line,
  /// or one of them with the edges at least \p b radians apart), unless the
  /// result would pass a vertex twice; holes join only holes. After every
  /// join the group is scanned again from its first face. With joins the
  /// holes are carried over, empty faces dropped, face normals recomputed
  /// and edges shorter than 8e-4 collapsed. Answers the joins.
  uint64_t joinFacesAtOverlappingEdges(const std::vector<IndexList>& groups, double a, double b);
  /// Empties faces of area below \p minArea (fewer than 3 corners: area 0);
  /// compacts unless \p noCompaction. Answers the faces emptied.
  uint64_t removeSmallFaces(double minArea, bool noCompaction);
  /// Removes corners whose angle is below \p minAngle degrees until none is
  /// left (a triangle goes whole, counting 3); compacts when it removed any.
  uint64_t removeDegenerateCorners(double minAngle);
  /// Vertex normals strictly shorter than \p minLength.
  uint64_t countZeroLengthNormals(double minLength) const;
  /// Removes corners that lie closer than \p tolerance to the line through
  /// their live neighbours, closest first, per face (only corners of selected
  /// vertices). \p unused is not read.
  void removeShortEdges(double tolerance, boost::dynamic_bitset<uint32_t>* selection, double unused);
  /// Snaps the end of every edge shorter than \p tolerance onto its start
  /// (faces), or drops lines shorter than it. Answers corners snapped or
  /// lines dropped; a face without a long enough edge counts its corners.
  uint64_t collapseShortEdges(double tolerance);
  /// Collapses every face edge not longer than \p tolerance, shortest first;
  /// the end whose position fits the summed plane quadrics of both ends at
  /// least as well survives (boundary edges weigh heavily), no vertex moves.
  /// Compacts when something collapsed (\p removed receives the dropped
  /// faces' old indices, ascending); answers the collapses (0 at once for a
  /// negative tolerance).
  uint64_t removeZeroLengthEdges(double tolerance, IndexList* removed = nullptr);
  /// Removes face corners whose two edges leave within \p toleranceDegrees
  /// (at most 59) of each other, and spikes whose sides end on one vertex;
  /// with \p heightBound only where the shorter side's end lies within it
  /// of the longer side's line. A face on the far side of the longer edge
  /// gets the shorter side's end inserted there, so closed surfaces stay
  /// closed. Repeats on changed faces until none has such a corner; compacts
  /// when it repaired any (\p removed as for removeZeroLengthEdges). Answers
  /// the repairs (0 at once for a negative tolerance or bound).
  uint64_t removeZeroAngles(double toleranceDegrees, const double* heightBound, IndexList* removed = nullptr);
  /// Collapses edges up to \p length, then alternates thin-corner removal
  /// (45 degrees, heights up to length / sqrt 2) with the collapse until
  /// either changes nothing.
  void removeSlivers(double length);
  /// Empties faces repeating another face's corner cycle: mode 1 the same
  /// order (tags merged into the kept face), 0 the opposite order (both
  /// go), 2 either order. Hole faces are never compared; emptied outer
  /// faces take their holes along. Answers the faces emptied.
  uint64_t removeDuplicateFaces(uint32_t mode, bool compareAttributes, boost::dynamic_bitset<uint32_t>* selection);

  // Welding and face merging.
  /// For one occluder build: this mesh itself when it has no faces, or when
  /// it has fewer than 100 vertices and no two lie closer than 1e-8;
  /// otherwise a copy, owned by \p owned, with its tags cleared, its
  /// vertices welded at 1e-8 and its faces below 1e-6 in area dropped. The
  /// answer for a mesh with faces is kept in \p cache, so a mesh shared by
  /// many shapes is welded once.
  const Mesh* getWeldedForOcclusion(std::unordered_map<const Mesh*, const Mesh*>& cache,
                                    std::vector<std::unique_ptr<Mesh>>& owned) const;
  /// Welds the vertices from \p firstNew on that lie within \p tolerance
  /// (inclusive) of a vertex from \p firstCandidate on (only selected ones
  /// with \p selection, which comes back renumbered), unless the weld would
  /// make a face pass one point twice, weld a hole to its outer face or to
  /// another hole, or (above 0.15) turn a face over. Then repeated corners
  /// go, faces left with fewer than three corners are dropped (\p removed)
  /// and unused vertices removed unless \p keepEmptyFaces, and face normals
  /// are recomputed; \p cleanupMode takes the careful hole rule and joins
  /// holes that came to share edges. Answers the vertices welded away.
  /// Throws util::RuntimeErrorST for a non-finite coordinate on the octree
  /// path, before anything changes.
  uint64_t mergeVertices(double tolerance, size_t firstNew, size_t firstCandidate, bool keepEmptyFaces,
                         IndexList* removed, bool cleanupMode, boost::dynamic_bitset<uint32_t>* selection);
  /// Joins neighbouring faces whose normals differ by less than
  /// \p angleDegrees (180 or more: every pair, nothing compared; negative:
  /// only touching holes of one outer face) until nothing joins; a join
  /// whose outline touches itself is split into an outer face and holes.
  /// With \p edgeKeys only those edges are removed. Unless
  /// \p keepEmptyFaces the mesh is compacted; with a tolerance of 0 or more
  /// touching holes are separated at the end. Answers the edges removed.
  uint64_t mergeCoplanarFaces(double angleDegrees, bool checkMaterialsAndUVs, bool keepEmptyFaces,
                              boost::dynamic_bitset<uint32_t>* selection, bool removeNeedleCorners, bool checkTags,
                              const std::unordered_set<uint64_t>* edgeKeys);
  /// Gives every hole corner that meets its outer face or another hole at a
  /// vertex its own copy of the vertex, moved 0.0016 into the hole (the
  /// selection grows with a copy of the vertex's bit). Nothing without holes.
  void separateTouchingHoles(boost::dynamic_bitset<uint32_t>* selection);
  /// Takes out of every face the vertices with exactly two neighbours whose
  /// edges meet within \p toleranceDegrees of a straight line (180 or more:
  /// every such vertex), judged against the face as it stands. A vertex stays
  /// in all its faces when any face blocks it: uvs off the interpolation
  /// along the edges by 0.001 or more (\p checkUVs), a vertex tag set or two
  /// different edge tag sets there (\p checkTags), a border edge
  /// (\p keepBoundary), or a real bend. Only vertices of \p selection when
  /// given (renumbered with the vertices). A face left with three corners or
  /// fewer goes. Answers the corners and faces removed; then unused vertices
  /// are gone and face normals recomputed.
  uint64_t removeCollinearVertices(double toleranceDegrees, bool checkUVs, boost::dynamic_bitset<uint32_t>* selection,
                                   bool keepBoundary, bool checkTags);
  /// Resizes \p out to the vertex count: per vertex the numbers of the edges
  /// of \p edges touching it, ascending (only selected vertices get any).
  void collectVertexEdges(std::vector<IndexList>& out, const MeshEdgeMap& edges,
                          const boost::dynamic_bitset<uint32_t>* selection) const;
  /// Every uv set of \p face lies at \p corner within 0.001 of the
  /// interpolation between its neighbours weighted by the 3D edge lengths.
  bool isCornerUVInterpolated(const MeshFace& face, uint32_t corner) const;

  // Tags. Targets of addTag: 0 the primitive records, 1 faces, 2 edges
  // (layer 10), 3 vertices (layer 11); of deleteTags: 0 everywhere (the
  // table is compacted), 1 faces, 2 edges, 3 vertices. Within one call each
  // old tag-set index reaches the table once.
  void addTag(const Tag& tag, int target);
  void deleteTags(const TagQuery& query, int target);
  /// Untags the primitive records (dropping layers 11 and 10), then empties
  /// the table.
  void clearTags();
  /// After vertices were merged: the faces meeting at a marked vertex see the
  /// union of its vertex tags (layer 11), the faces sharing an edge at a
  /// marked vertex the union of the edge tags (layer 10).
  static void remapTags(const boost::dynamic_bitset<uint32_t>& marked, std::vector<MeshFace>& faces,
                        TagSetTable& table);
  /// Gives every (face, position) of \p group one value of \p layer: the
  /// only tag set met when some are untagged, the union when several differ.
  /// Groups of one are left alone.
  static void unifyCornerTags(uint32_t layer, const std::vector<std::pair<uint32_t, uint32_t>>& group,
                              std::vector<MeshFace>& faces, TagSetTable& table);

  // For formats with one index per corner: every distinct combination of
  // (vertex, normal, uv) indices met at a corner becomes one new vertex,
  // numbered in order of first appearance over faces, lines, then points.
  // Per-vertex layers are cleared; the lazy data is not invalidated.
  /// Unifies with the normal indices (withNormals and the mesh has normals)
  /// and uv set 0 (withUVSet0 and the set is not empty).
  void unifyIndices(bool withNormals, bool withUVSet0);
  /// Unifies with the normal indices and every non-empty uv set.
  void unifyIndicesAllSets();

  // Measures in the mesh's own coordinates; y is vertical.
  /// The signed volume from the stored face normals (current normals
  /// needed): the enclosed volume for outward normals.
  double getVolume() const;
  /// Lines: their summed length; faces: the summed length of the edges used
  /// once; 0 with points.
  double getBoundaryLength() const;
  /// Height above the lowest corner of the lowest upper end of a pair of
  /// corners of one face lying above each other; 0 without such a pair.
  double getLowerHeight() const;
  /// True with holes, or when a corner of a face of more than 3 corners
  /// turns against the face normal by more than about 1 degree.
  bool isConcave() const;
  /// True when \p face has more than 3 corners and one of them turns by a
  /// degree or more against the face's stored normal (a zero-length edge
  /// counts as the direction (0, 1, 0)).
  bool hasReflexCorner(const MeshFace& face) const;

  // Selectors of the scope alignment.
  /// The frame at corner \p corner of \p face under \p transform: x along
  /// the first edge from there at least 0.0008 long, z = normal x x.
  void getFaceEdgeFrame(const MeshFace& face, const Matrix<double>& transform, uint32_t corner, Vector3<double>& xAxis,
                        Vector3<double>& zAxis) const;
  /// The first of the most horizontal faces touching the lowest level (0
  /// when none).
  void findLowestFace(uint32_t& face) const;
  /// The longest edge of \p face lying at its bottom, else the edge with one
  /// end at the bottom whose other end is lowest; \p edge is left alone
  /// when the face has no corners.
  void findLowestEdgeOfFace(uint32_t face, uint32_t& edge) const;
  /// The least sloped edge touching the lowest level, then on the most
  /// horizontal face, then the longest; (0, 0) when none.
  void findLowestEdge(uint32_t& face, uint32_t& edge) const;

  /// Wraps a face number and an edge number onto the faces and their holes:
  /// \p face counts the faces that are not listed as holes (negative values
  /// from the end); \p edge runs over the outer face's corners, then over
  /// each of its holes' in hole-list order, and landing on a hole makes
  /// \p face that hole, \p edge the index within it and \p type -type.
  /// Nothing without faces.
  void normalizeFaceEdgeIndex(int32_t& type, int32_t& face, int32_t& edge) const;

  /// Moves the last k records of the primitive list to the front, keeping
  /// the hole list and the material runs; the lazy data stays.
  void rotatePrimitives(uint64_t k);

  // Vertex normals, stored per corner (normal index lists of the faces).
  /// Angle (degrees) <= 0 drops every normal; >= 180 gives one normal per
  /// vertex, the unweighted mean of its faces' normals; in between every
  /// corner averages its face's normal with those of the faces around its
  /// vertex that differ by less than the angle, and equal results are merged.
  /// Holes count as facing like their outer face. Nothing without faces.
  void computeVertexNormals(double angle);
  /// One normal per vertex from its record list: (0, 1, 0) for none, the
  /// single face's normal as it is, else the normalised sum.
  void computeSmoothVertexNormals(const FaceHoleMap& holes, const VertexRecordMap& lists,
                                  std::vector<Vector3<double>>& normals) const;
  /// Drops the vertex normals and every record's normal indices.
  void removeNormals();
  /// Gives every face, then point, then line without normal indices one new
  /// normal: its own (negated for a hole face).
  void fillMissingNormals();
  /// Drops every normal, then reverses faces so that each group connected
  /// through edges of exactly two faces (and through holes) is consistently
  /// oriented and faces away from a point below it (in the space of
  /// \p transform).
  void orientFacesOutward(const Matrix<double>& transform);

  /// Scales uv set \p uvSet into the unit square: type 0 each axis on its
  /// own, 1 both with one scale, 2 u only, 3 v only. Collective: one box over
  /// the set (after dropping entries no face uses); a range below 1e-25 fails
  /// and appends its message to \p warnings when given. Per face: one box per
  /// face with its holes, every corner getting an entry of its own (outer
  /// face, then its holes); degenerate boxes keep their coordinates. Another
  /// type fails. Answers whether the set was normalised.
  bool normalizeUVs(uint32_t uvSet, int32_t type, bool collective, std::wstring* warnings);

  // Instances that draw line and point records in face-only output. The
  // records' vertices are mapped by \p transform, their normals by its
  // cofactor matrix (renormalised); the mesh is not changed. \p out gets one
  // placement of the unit cube per record, in record order (records without
  // enough vertices keep the identity).
  /// Per line (first two vertices a, b): a box from a along b - a for its
  /// full length, with a square cross-section of side \p width centred on
  /// the line and sides along the line's normal and normal x direction.
  void computeLineInstanceTransforms(const Matrix<double>& transform, double width,
                                     std::vector<Matrix<double>>& out) const;
  /// Per point (first vertex): a cube of edge \p size centred on it whose y
  /// axis runs along the point's normal.
  void computePointInstanceTransforms(const Matrix<double>& transform, double size,
                                      std::vector<Matrix<double>>& out) const;

  /// Maps coordinates by M, normals of vertices, lines and points by its
  /// cofactor matrix, recomputes face normals and invalidates.
  void transform(const Matrix<double>& transform);
  /// Reverses every face and negates every vertex normal; invalidates.
  void reverseFaces();
  /// Lowers \p min and raises \p max by the u (axis 0) or v of every uv
  /// coordinate of set k a face uses; an empty set leaves both unchanged.
  void getUVRange(uint32_t k, int axis, double& min, double& max) const;

  /// Index into mMaterials of the material of face \p face (0 without runs).
  uint32_t faceMaterialIndex(uint32_t face) const;
  /// Corners of \p face plus those of the holes its first hole group lists.
  /// Throws std::runtime_error "illegal hole index." for a hole that names
  /// no face.
  uint32_t getCornerCountWithHoles(uint32_t face) const;
  /// Gives \p target the material runs of this mesh's faces that
  /// \p faceOrigins names, one entry per face of \p target (a single run
  /// becomes its material).
  void transferFaceMaterials(Mesh& target, const IndexList& faceOrigins) const;
  /// Appends one mesh per distinct material (by own values, in their order)
  /// holding the faces of that material with the holes of the same material,
  /// the tag sets and only the vertices, normals and uvs they use. With more
  /// than one material the names end in "_" and the 1-based position in
  /// \p out. This mesh is not changed.
  void splitByMaterial(std::vector<std::unique_ptr<Mesh>>& out) const;
  /// The material of face \p face: mMaterial without runs, else its run's.
  const Material& findFaceGroup(uint32_t face) const;
  /// Equal own material values, and in every uv set face \p a holds the two
  /// corners' coordinates closer than 0.001.
  bool haveMatchingMaterialAndUVs(uint32_t a, uint32_t b, uint32_t cornerOfA, uint32_t cornerOfB) const;
  /// Some vertex of \p a lies closer than 8e-4 to some vertex of \p b.
  static bool facesShareVertexPosition(const std::vector<Vector3<double>>& coords, const MeshFace& a,
                                       const MeshFace& b);
  // Hole repair. Faces are projected to the plane that drops the dominant
  // axis of their stored normal; a point is inside a projected outline by
  // the crossing-number test of planar rings.
  /// Repairs the hole list: with \p normalise it is cleaned first
  /// (\p illegal: entries dropped); then every hole touching or crossing its
  /// outer face or an earlier kept hole of it, or reaching outside it, is
  /// emptied (\p removed), and a kept hole facing the way its outer face
  /// does is reversed (\p inverted). Removed holes are compacted away.
  /// Outer faces with many holes or corners in a large mesh are done with
  /// box octrees. \p unused is not read.
  void fixHoles(uint64_t& illegal, uint64_t& removed, uint64_t& inverted, bool unused, bool normalise);
  /// The octree form of fixHoles for outer face \p outer and the
  /// \p holeCount hole faces at \p holes (all with the outer face's dominant
  /// axis, the outer face with corners); emptied holes are not compacted.
  void fixHolesWithOctree(uint64_t& removed, uint64_t& inverted, uint32_t outer, const uint32_t* holes,
                          uint32_t holeCount);
  /// Some corner of face \p a lies inside the projected outline of face \p b
  /// (false when a has no corners).
  static bool isFaceInside(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t a,
                           uint32_t b);
  /// Some corner of face \p a lies outside the projected outline of face \p b
  /// (false when a has no corners).
  static bool isFaceOutside(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t a,
                            uint32_t b);
  /// An edge of \p a crosses an edge of \p b inside both, in the plane that
  /// drops the dominant axis of a's stored normal (three corners each at
  /// least).
  static bool faceEdgesIntersect(const std::vector<Vector3<double>>& coords, const MeshFace& a, const MeshFace& b);

  /// Fills \p out with one entry per vertex listing the primitive records
  /// that use it, skipping records \p holes lists as holes and vertices
  /// whose bit \p filter lacks (either may be null).
  void buildVertexRecordMap(VertexRecordMap& out, const FaceHoleMap* holes,
                            const boost::dynamic_bitset<uint32_t>* filter) const;
  /// Appends one new mesh per connected piece of the primitive records when
  /// there are two or more; the source is not changed. Faces join across
  /// edges used by at most two face sides and with their holes, lines at
  /// vertices where at most two lines meet, points at any shared vertex.
  /// Each piece keeps its records in source order (holes right after their
  /// outer face), its material runs, the whole tag-set table and only the
  /// vertices, normals and uvs it uses.
  void splitConnectedComponents(std::vector<std::unique_ptr<Mesh>>& out) const;

  /// A copy in which every face corner has a vertex of its own, moved by
  /// D·x along the bisector of the inward normals of its two edges (D the
  /// largest coordinate magnitude of the bounding box), so neighbouring
  /// faces no longer touch; holes move into their own interior. Keeps the
  /// normals, uv sets, material, holes and tag sets; drops lines, points,
  /// per-vertex layers and material runs. The caller owns the copy.
  std::unique_ptr<Mesh> insetFaceCorners(double x) const;
  /// A copy moved so that the mean of the vertex positions (written to
  /// \p centroid; the origin without vertices) is the origin, every
  /// coordinate rounded to the nearest float. Keeps records, normals, uv sets,
  /// materials, holes and tag sets; drops lines, points and per-vertex
  /// layers. The caller owns the copy.
  std::unique_ptr<Mesh> centerAtVertexCentroid(Vector3<double>& centroid) const;

  /// The frame of a face: x along its first edge projected into the face
  /// plane, z its normal. \pre the face has a corner
  static Matrix<double>& computeFaceFrame(Matrix<double>& out, const Mesh& mesh, uint32_t faceIndex);
  /// The frame of a face at a corner (-1: the last): x along the first edge
  /// longer than 1e-25 from there, not projected.
  static Matrix<double>& computeFaceFrameAtCorner(Matrix<double>& out, const Mesh& mesh, uint32_t faceIndex,
                                                  int32_t corner);
  /// out[i] = a·x + b·y + c·z + d of vertex i, 0 where its magnitude is
  /// below \p tolerance (strictly).
  static void computePlaneDistances(const std::vector<Vector3<double>>& coords, const std::array<double, 4>& plane,
                                    std::vector<double>& out, double tolerance);

  // Extraction: one face (with its holes), line or point of this mesh cut
  // out into a new mesh owned by the caller. No vertex, normal or uv is
  // shared with the source or between corners; tag sets are carried into a
  // table holding only the sets used. This mesh is not changed.
  /// Face \p face with its holes (as its hole group), every corner's
  /// normal and uvs, the face's material and the face normals as stored.
  /// With \p provenance, its first lists receive the source vertex of every
  /// new vertex and the source face of every record, and per-vertex layer 0
  /// numbers the new vertices. \pre valid face and hole indices
  std::unique_ptr<Mesh> extractFaceAsMesh(const FaceHoleMap& holes, uint32_t face, FaceExtraction* provenance) const;
  /// Collects the pieces an operation hands to one successor. With
  /// \p merge, \p list is a row of \p slotCount slots (made null when the
  /// list is empty): \p mesh fills slot \p slot, or is appended to the mesh
  /// there and deleted. Without, \p mesh is appended when it has at most one
  /// face that is no hole, else each such face with its holes as a mesh of
  /// its own, in face order, and \p mesh is deleted. Throws
  /// std::out_of_range (the list unchanged) for a slot at or beyond the
  /// slot count, or beyond a row the list already is.
  static void appendFaceAsMesh(std::vector<std::unique_ptr<Mesh>>& list, std::unique_ptr<Mesh> mesh, size_t slot,
                               size_t slotCount, bool merge);
  /// Face \p face alone with its corners mapped by \p transform (affine),
  /// its tags, the default material and a recomputed normal.
  std::unique_ptr<Mesh> extractFaceTransformed(uint32_t face, const Matrix<double>& transform) const;
  /// The line \p line of this mesh with its tags; \p canonical puts it from
  /// (0, 0, 0) to (1, 0, 0) with the normal (0, 0, 1).
  std::unique_ptr<Mesh> extractLineAsMesh(const MeshFace& line, bool canonical) const;
  /// The point \p point with its tag set; \p canonical puts it at the
  /// origin with the normal (0, 0, 1).
  std::unique_ptr<Mesh> extractPointAsMesh(const MeshFace& point, bool canonical) const;
  /// The prism over face \p face from offset \p bottom to \p top along
  /// \p direction: the bottom, the top (same winding) and one side per edge.
  std::unique_ptr<Mesh> createFacePrism(uint32_t face, const Vector3<double>& direction, double bottom,
                                        double top) const;

  // Closing a mesh along a plane: edges lying in it, faces from the cycles
  // the caller chains them into, and those faces nested as holes.
  /// Edges of this mesh's faces whose two ends lie in the plane of face
  /// \p face of \p source (its stored normal through its first corner;
  /// distances below \p tolerance count as 0), each reversed (second corner,
  /// first corner).
  void collectEdgesInPlane(const Mesh& source, uint32_t face, EdgeList& out, double tolerance) const;
  /// For the listed faces in order, every edge whose two ends are marked,
  /// reversed (second corner, first corner); \p out is emptied first.
  void collectEdgesBetweenMarked(const IndexList& faces, const boost::dynamic_bitset<uint32_t>& marked,
                                 EdgeList& out) const;
  /// Appends one face per cycle (the first vertices of its pairs): faces
  /// under 1e-6 in area are dropped, a cycle that is not chained gets
  /// vertices of its own, each face one new normal (with vertex normals) and
  /// a (0, 0) in every uv set in use. Tags are unified around the vertices
  /// used; two new faces or more are nested (assignNestedHoles). The lazy
  /// data is left to the caller.
  void addFacesFromCycles(const std::vector<EdgeList>& cycles);
  /// Makes the faces from \p first on that lie inside another of them and
  /// face the other way its holes (a hole's own inner faces are not
  /// nested into it); appends the groups to \p holes.
  void assignNestedHoles(uint32_t first, const std::vector<Vector3<double>>& coords, IndexList& holes) const;

  // Cutting along a signed distance field: one value per corner index
  // (vertex, or uv coordinate of one set), >= 0 the kept side, < 0 the
  // other side, exactly 0 on the cut. Split vertices, normals and uvs are
  // appended to this mesh's arrays; an edge split map shared by the faces
  // of one cut gives each crossed edge one new vertex. Defined in
  // util/cutting.
  /// Cuts face \p face in place: its kept pieces stay (the first in its
  /// slot, the others appended), its other-side pieces are appended to
  /// \p otherSide. A face on the cut is emptied, one wholly on the other
  /// side moves there (its slot emptied); a face whose crossings do not pair
  /// up stays whole. Answers whether the cut touched the face.
  bool cutFace(uint32_t face, const IndexList& corners, const std::vector<double>& distances,
               std::vector<MeshFace>& otherSide, EdgeSplitTracker* splits);
  /// Appends \p face, or its kept pieces and then its other-side pieces, to
  /// \p out (distances per vertex); only the vertex, normal and uv arrays
  /// grow.
  void splitFace(const MeshFace& face, const std::vector<double>& distances, std::vector<MeshFace>& out);
  /// Walks \p face once along its validated crossing parameters, appending
  /// its pieces to \p kept and \p other (the first piece to \p kept when
  /// \p firstKept). Pieces under 3 corners are dropped.
  void splitFaceByCrossings(const MeshFace& face, bool firstKept, const CrossingParameters& crossings,
                            std::vector<MeshFace>& kept, std::vector<MeshFace>& other, EdgeSplitTracker* splits);
  /// Appends to \p target the point at \p t along edge \p corner of
  /// \p source (reusing a vertex \p splits recorded within 0.0008), with
  /// its interpolated normal and uvs; the new corner keeps the edge's tag
  /// set and has no vertex tags.
  void insertSplitVertex(MeshFace& target, const MeshFace& source, uint32_t corner, double t, EdgeSplitTracker* splits);
  /// Closes one side of a cut: the edges of the \p changed faces between
  /// two \p onCut vertices, chained into loops (ends closer than
  /// \p tolerance meet), become faces. New vertices join \p onCut and,
  /// with a \p record, the record's vertices.
  void addCapFaces(const IndexList& changed, double tolerance, boost::dynamic_bitset<uint32_t>& onCut,
                   MeshPartRecord* record);
  /// Splits every line crossing the cut in two (both kept); \p keptSide,
  /// when given, receives per line whether it is on the kept side.
  void splitLines(const std::vector<double>& distances, boost::dynamic_bitset<uint32_t>* keptSide,
                  MeshPartRecord* record);
  /// Keeps the lines of the kept side; with \p keepOther \p other receives
  /// a new mesh of the other side's lines.
  void cutLines(const std::vector<double>& distances, std::unique_ptr<Mesh>& other, bool keepOther,
                MeshPartRecord* record);
  /// Keeps the points of the kept side; with \p keepOther \p other receives
  /// a new mesh of the other points.
  void cutPoints(const std::vector<double>& distances, std::unique_ptr<Mesh>& other, bool keepOther);
  /// Cuts every face along \p distances (per vertex, or per uv coordinate
  /// of set \p uvSet when it is 0-9): the kept side stays, with
  /// \p keepOther \p other receives a new mesh of the other side. Hole
  /// lists are rewritten per side, material runs extended, vertices the cut
  /// creates reported to \p record; with \p cap the cut is closed per side
  /// (ends closer than \p tolerance meet), with \p cleanUp faces below
  /// 1e-6 in area go. \p onCut, when given, gains the vertices on the cut
  /// (renumbered with the mesh); \p keptGroups, when given, counts hole
  /// groups that could not be rebuilt at the cut and were kept as they came.
  /// Answers whether the cut affected a face.
  bool cutByDistances(const std::vector<double>& distances, bool cap, std::unique_ptr<Mesh>& other, bool keepOther,
                      MeshPartRecord* record, int32_t uvSet, double tolerance, bool cleanUp,
                      boost::dynamic_bitset<uint32_t>* onCut, uint64_t* keptGroups = nullptr);
  /// Splits every face along \p distances in place, both sides kept (the
  /// hole list: kept groups, then other groups); lines are split instead
  /// when the mesh has lines. No caps, no merging.
  void splitByDistances(const std::vector<double>& distances, uint64_t* keptGroups = nullptr);
  /// Cuts at coordinate \p value of \p axis (0-2), keeping the part below:
  /// faces, else lines, else points; an empty mesh hands back an empty
  /// mesh of its name with \p keepOther.
  void cutByAxisValue(int axis, double value, bool cap, std::unique_ptr<Mesh>& other, bool keepOther,
                      MeshPartRecord* record);
  /// Appends to \p distances the signed distances of the vertices of
  /// \p coords it does not cover yet to the plane of face \p face of
  /// \p cutter (its stored normal through its first corner), 0 below
  /// \p tolerance. Existing entries stay.
  static void extendFacePlaneDistances(const std::vector<Vector3<double>>& coords, const Mesh& cutter, uint32_t face,
                                       std::vector<double>& distances, double tolerance);

  // Cutting by a closed cutter and trimming by bounded planes, face by
  // face: each face is split by the planes, its pieces judged and the kept
  // ones merged back. Both answer 0 unchanged, 1 removed (every face, or
  // nothing to cut), 2 changed. Defined in util/cutting.
  /// Removes what lies inside the closed \p cutter from every face; a hole
  /// the cutter reaches is raised into a prism from \p start to \p end
  /// along \p direction that cuts its face too. \p tolerance is the plane
  /// distance that counts as on a plane. The hole list is rebuilt, the
  /// vertices the cut introduced are welded and the straight ones removed.
  int cutByMesh(const Mesh& cutter, const Vector3<double>& direction, double start, double end, double tolerance);
  /// The step of cutByMesh for face \p face: the cutter with its
  /// \p inside test and \p distances, the mesh's \p holes, the
  /// \p triangulator for hole prisms, \p outerToHoles receiving the hole
  /// structure the face leaves behind.
  int cutFaceByMesh(uint32_t face, const Mesh& cutter, const TriangleMesh& inside, PlaneDistanceLists& distances,
                    const FaceHoleMap& holes, Triangulator& triangulator, std::map<uint32_t, IndexList>& outerToHoles,
                    const Vector3<double>& direction, double start, double end, double tolerance);
  /// Applies each set in turn: every face is split by the set's trim
  /// planes and every piece kept or dropped by the nearest trim plane that
  /// bounds it within its own plane (kept when none does).
  int trimByTrimPlanes(const std::vector<TrimPlaneSet>& sets);
  /// The step of trimByTrimPlanes for face \p face and one set, with the
  /// set's \p distances.
  int trimFaceByTrimPlanes(uint32_t face, const TrimPlaneSet& set, PlaneDistanceLists& distances);
  /// Inserts corners into face \p face at the perimeter \p positions
  /// (ascending), measured along \p corners (the listed corners, each with
  /// the cumulative length \p lengths to the end of its edge); a position
  /// within 0.0008 of a corner uses the corner. \p stretches receives, per
  /// stretch between positions, the rebuilt face's corners along it. The
  /// face keeps its first corner first.
  void splitFacePerimeter(uint32_t face, const IndexList& corners, const std::vector<double>& lengths,
                          const std::vector<double>& positions, std::vector<IndexList>& stretches);

private:
  void padUVSets();
  std::vector<MeshFace>& primitiveList();
  void replaceMaterial(const Material& material);
  void transformInPlace(const Matrix<double>& transform, bool normalsOfRecordsFirst);
};

/// Removes the records without corners from a plain face list, keeping the
/// order of the rest; nothing is renumbered.
VRD_API void removeEmptyFaceRecords(std::vector<MeshFace>& faces);

} // namespace util

#endif // UTIL_MESH_H
