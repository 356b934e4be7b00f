//===- util/boolean/MeshBoolean.h - Booleans of two polygon meshes --------===//
//
// The mesh boolean engine: one compute runs the whole analysis of two
// meshes in one frame (box test, working copies, triangle-pair
// intersection, insertion of the intersection curves with retriangulation,
// labelling of every face as inside, outside or coplanar), then any number
// of createResult calls build results for the 23 operation codes from the
// same labels. Operand meshes are not owned and only read; they must stay
// alive and unchanged until the last createResult.
//
// Operation n < 22 has P = operand n & 1 and Q the other one:
//   0/1 union, 2/3 intersection, 4/5 P minus Q (Q's faces reversed),
//   6/7 P inside Q, 8/9 P outside Q, 10/11 P coplanar with Q (same
//   orientation), 12/13 (opposite), 14/15 P cut, 16/17 both cut with
//   coplanar overlaps once, 18/19 P whole and Q outside P, 20/21 P outside
//   Q and Q whole; 22 the intersection curves as lines.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_BOOLEAN_MESHBOOLEAN_H
#define VRD_UTIL_BOOLEAN_MESHBOOLEAN_H

#include "util/TagSetTable.h"
#include "util/boolean/BoolMesh.h"
#include "util/boolean/BooleanRecords.h"

#include <boost/container/small_vector.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace util {

class Mesh;

/// Face labels, combined as bit masks in the operation table.
enum BooleanLabel : int32_t {
  kLabelNone = 0,
  kLabelInside = 1,
  kLabelOutside = 2,
  kLabelCoplanarSame = 4,
  kLabelCoplanarOpposite = 8
};

/// The number of operation codes (0 to 22).
constexpr uint32_t kBooleanOperationCount = 23;
/// The operation that answers the intersection curves as lines.
constexpr uint32_t kBooleanIntersectionLines = 22;

/// Per operand index and operation code: the labels whose faces the result
/// keeps.
constexpr std::array<std::array<uint8_t, kBooleanOperationCount>, 2> kBooleanLabelMask{{
    {6, 2, 5, 1, 10, 1, 5, 0, 10, 0, 4, 0, 8, 0, 15, 0, 15, 3, 15, 2, 2, 15, 0},
    {2, 6, 1, 5, 1, 10, 0, 5, 0, 10, 0, 4, 0, 8, 0, 15, 3, 15, 2, 15, 15, 2, 0},
}};

/// False exactly when \p mesh is a closed surface whose enclosed volume is at
/// most 0 (inside out); true for every open surface and every closed one of
/// positive volume. Reads the mesh's cached closed-surface flag.
bool isNotInvertedSolid(const Mesh& mesh);

/// The solid angle that triangle (a, b, c) spans seen from \p p, signed by
/// the orientation (positive when (a - p) . ((b - p) x (c - p)) > 0);
/// \p triple receives that triple product in every case. 0 when p is
/// (within 1e-25) a corner, lies in the triangle's plane, or an angle is
/// degenerate.
double solidAngle(const Vector3<double>& p, const Vector3<double>& a, const Vector3<double>& b,
                  const Vector3<double>& c, double& triple);

class MeshBoolean {
public:
  using IntersectionPoint = BooleanIntersectionPoint;
  using IntersectionSegment = BooleanIntersectionSegment;
  /// At most two distinct points found on one triangle pair.
  using FoundPoints = boost::container::small_vector<uint32_t, 2>;

  /// One face in a sweep: its exact box in the scaled coordinates.
  struct SweepEntry {
    uint32_t mFace = 0;
    uint32_t mOperand = 0;
    std::array<double, 3> mMin{};
    std::array<double, 3> mMax{};
  };

  /// One face around an intersection segment.
  struct FanEntry {
    int32_t mOperand = 0;
    uint32_t mFace = 0;
    /// +1 when the face runs from the segment's point b to its point a.
    int32_t mOrientation = 1;
    uint8_t mQuadrant = 0;
    double mSine = 0.0;
    double mCosine = 0.0;
    uint32_t mLabel = 0;
    int32_t mPartnerTagSet = -1;
  };
  using Fan = boost::container::small_vector<FanEntry, 4>;

  /// Stores the two operands; nothing else happens.
  MeshBoolean(const Mesh& operand0, const Mesh& operand1);
  ~MeshBoolean();
  MeshBoolean(const MeshBoolean&) = delete;
  MeshBoolean& operator=(const MeshBoolean&) = delete;

  /// Empties points, segments and both working copies, clears disjoint.
  void reset();
  /// The whole analysis; \p unifyMode changes only the labelling (faces no
  /// curve reaches are outside). True when results can be asked for (also
  /// when disjoint); false, with the engine empty, for an operand without
  /// faces, a failed triangulation, two points on one vertex or two points
  /// at one place of an edge. Never logs.
  bool compute(bool unifyMode);
  /// The grown boxes of the operands do not overlap (set by compute).
  bool disjoint() const { return mDisjoint; }
  /// A new mesh for operation \p n (0 to 22) from the current analysis, the
  /// caller owning it; null when nothing was computed or \p n is out of
  /// range. \p tag, when given, is added to the edge tags of every result
  /// edge on an intersection curve (not used for disjoint operands).
  std::unique_ptr<Mesh> createResult(uint32_t n, const Tag* tag) const;

  // The stages of compute, callable on their own for tests.
  /// Builds both working copies (operand 0 first).
  void buildBoolMeshes();
  /// Whether every vertex lies within 0.0008 of the plane of operand 0's
  /// first face (along its stored normal).
  bool isFlatInput() const;
  /// Finds every intersection point and segment; false when a candidate
  /// face fails to triangulate.
  bool findIntersections(bool flatMode);
  void intersectTriangles(uint32_t triangle0, uint32_t triangle1);
  /// Edge \p edge of the operand other than \p triangleOperand against
  /// triangle \p triangle of \p triangleOperand.
  void intersectEdgeTriangle(uint32_t edge, uint32_t triangle, uint32_t triangleOperand, FoundPoints& found,
                             int& coplanarCount);
  void intersectCoplanarTriangles(uint32_t triangle0, uint32_t triangle1);
  void intersectCoplanarEdgeTriangle(uint32_t edge, uint32_t triangle, uint32_t triangleOperand, FoundPoints& found);
  /// The point for this pair of elements (existing or new, its removable
  /// flag or-ed with this sighting's).
  uint32_t addPoint(uint32_t kind0, uint32_t element0, uint32_t kind1, uint32_t element1,
                    const Vector3<double>& position, bool coplanar);
  /// The segment between a and b (existing, its faces kept, or new).
  uint32_t addSegment(uint32_t a, uint32_t b, uint32_t face0, uint32_t face1);
  /// Labels every face of both working copies; false when the other
  /// operand fails to triangulate for a winding test.
  bool classify(bool flatMode, bool unifyMode);
  void collectFan(const IntersectionSegment& segment, Fan& fan) const;
  void sortFan(const IntersectionSegment& segment, Fan& fan) const;
  /// False when two coplanar neighbours belong to one operand.
  bool labelFan(Fan& fan) const;
  bool markCoplanarPair(FanEntry& x, FanEntry& y) const;
  /// The pairs (i, j), i < j, of \p entries (sorted as the sweep sorts
  /// them) of different operands whose boxes overlap on the axes \p h, \p g
  /// and, with \p testF, \p f, in the order the sweep visits them: i
  /// ascending, then every later j whose minimum on h is at most i's maximum.
  static void collectOverlappingPairs(const std::vector<SweepEntry>& entries, int h, int g, int f, bool testF,
                                      std::vector<std::pair<uint32_t, uint32_t>>& pairs);
  /// The intersection curves as a line mesh named "IntersectionSegments".
  std::unique_ptr<Mesh> createIntersectionSegments() const;

  const Mesh& operand(uint32_t i) const { return *mOperands[i]; }
  /// Null before compute, after a failure or for disjoint operands.
  const BoolMesh* boolMesh(uint32_t i) const { return mBoolMeshes[i].get(); }
  BoolMesh* boolMesh(uint32_t i) { return mBoolMeshes[i].get(); }
  const std::vector<IntersectionPoint>& points() const { return mPoints; }
  const std::vector<IntersectionSegment>& segments() const { return mSegments; }

private:
  std::array<const Mesh*, 2> mOperands;
  std::array<std::unique_ptr<BoolMesh>, 2> mBoolMeshes;
  bool mDisjoint = false;
  std::vector<IntersectionPoint> mPoints;
  std::vector<IntersectionSegment> mSegments;

  int32_t windingLabel(uint32_t face, uint32_t operand) const;
  std::unique_ptr<Mesh> createDisjointResult(uint32_t n) const;
};

/// The result of operation \p n < 22 of an analysed engine: the faces whose
/// labels the operation keeps, with their attributes and tags, curve points
/// joined into one vertex, the triangulation's pieces merged back into
/// polygons, cleaned. \p tag (optional) is added to curve edges.
std::unique_ptr<Mesh> buildBooleanResult(const BoolMesh& mesh0, const BoolMesh& mesh1, const MeshBoolean& engine,
                                         uint32_t n, const std::vector<BooleanIntersectionPoint>& points,
                                         const Tag* tag);

/// A mesh face with these corners, normal indices and normal, flag 0, no tag
/// set, and uv layer i filled from every non-empty list i.
MeshFace toMeshFace(const IndexList& corners, const IndexList& normalIndices, const Vector3<double>& normal,
                    const std::array<IndexList, BoolMesh::kUVSetCount>& uvIndices);

} // namespace util

#endif // VRD_UTIL_BOOLEAN_MESHBOOLEAN_H
