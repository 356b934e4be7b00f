//===- util/poly2d/EdgeGraph.h - Half-edge graph of the area split -------===//
//
// Points, corners and half-edges are elements of three property sets, so
// algorithms can add columns of their own and every growth keeps all columns
// in step. Half-edges 2k and 2k + 1 are the two directions of one edge. Angles
// are atan2(dx, dy): 0 points along +y and angles grow clockwise. The
// operations that build the graph keep these invariants:
//  1. the half-edge count is even; the origin of h is the target of h ^ 1;
//  2. a twin's angle is the angle + pi when that is <= 0, else the angle - pi;
//  3. the outgoing half-edges of a point form one circular list through next
//     and prev, clockwise in rotation order (angles taken into [0, 2 pi));
//  4. firstHalfEdge is the first of that order, the earlier entered among
//     equal angles;
//  5. a point without edges has firstHalfEdge kNone; linked half-edges never
//     have next or prev kNone;
//  6. every column has its set's element count; elements are only appended;
//  7. no two points have exactly the same position.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_EDGEGRAPH_H
#define UTIL_POLY2D_EDGEGRAPH_H

#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/Polygon.h"
#include "util/poly2d/PolygonPointTransformer.h"
#include "util/poly2d/PropertyDataBitVector.h"
#include "util/poly2d/PropertyDataSet.h"
#include "util/poly2d/PropertyDataVector.h"
#include "util/poly2d/Selection.h"

#include "util/Vector.h"

#include <memory_resource>
#include <unordered_map>
#include <utility>

namespace util {
namespace poly2d {

class EdgeGraph {
public:
  struct PointConnectivity {
    uint32_t firstHalfEdge;
  };

  struct HalfEdgeConnectivity {
    double angle;
    uint32_t target;
    uint32_t corner;
    uint32_t next;
    uint32_t prev;
  };

  /// Agrees with exact equality: -0.0 hashes as +0.0.
  struct PositionHash {
    size_t operator()(const Vector2<double>& position) const;
  };

  /// Column ids within their sets.
  static constexpr uint32_t kPositionId = 1;
  static constexpr uint32_t kPointConnectivityId = 10000;
  static constexpr uint32_t kCornerInputVertexId = 10001;
  static constexpr uint32_t kHalfEdgeConnectivityId = 10002;
  static constexpr uint32_t kInteriorId = 10003;

  /// An empty graph with its five columns registered.
  EdgeGraph();
  EdgeGraph(const EdgeGraph&) = delete;
  EdgeGraph& operator=(const EdgeGraph&) = delete;

  static uint32_t twin(uint32_t halfEdge) { return halfEdge ^ 1u; }
  /// atan2(0, -1), computed once.
  static double pi();
  /// Direction from \p origin to \p target: atan2(dx, dy).
  static double edgeAngle(const Vector2<double>& origin, const Vector2<double>& target);
  /// The angle of the opposite half-edge.
  static double twinAngle(double angle);
  /// Rotation order: clockwise from +y, negative angles after all others,
  /// -0.0 as 0. A strict weak order on non-NaN angles.
  static bool comesBefore(double a, double b);

  size_t pointCount() const { return mPoints.elementCount(); }
  size_t cornerCount() const { return mCorners.elementCount(); }
  size_t halfEdgeCount() const { return mHalfEdges.elementCount(); }
  /// Origin of \p halfEdge: the target of its twin.
  uint32_t origin(uint32_t halfEdge) const { return mHalfEdgeConnectivity->mData[twin(halfEdge)].target; }

  /// The point at exactly \p position and whether it was added now.
  std::pair<uint32_t, bool> insertPoint(const Vector2<double>& position);
  /// A new corner bound to input-space vertex \p inputVertex.
  uint32_t addCorner(uint32_t inputVertex);
  /// Adds the edge from \p from to \p to and answers its half-edge leaving
  /// \p from; corners and interior bits stay at their defaults.
  uint32_t connect(uint32_t from, uint32_t to);
  /// Splits the edge of \p a (S to T) at point \p n and answers the new
  /// half-edge s from S to n, which takes a's place at S with its corner and
  /// interior bit; a then runs from n to T without a corner. A point that
  /// already has edges gets the two new half-edges by angle.
  uint32_t splitHalfEdge(uint32_t a, uint32_t n);
  /// Enters every ring of \p polygon (number \p index of its multipolygon)
  /// with the interior on the left of the ring direction, its vertices
  /// registered in \p vertices. False when a ring repeats a directed edge that
  /// is interior or has a corner already; what was entered stays.
  bool addPolygon(const Polygon& polygon, uint32_t index, PolygonPointTransformer& transformer,
                  InputSpaceVertices& vertices);
  /// The half-edge leaving \p point whose corner is bound to \p v (\p out)
  /// and, searching on backwards from it, the one whose twin's corner is bound
  /// to \p w (\p in). False when either is missing.
  bool findCornerHalfEdges(uint32_t point, uint32_t v, uint32_t w, uint32_t& out, uint32_t& in) const;
  /// Whether the corner of \p halfEdge exists and is bound to \p inputVertex.
  bool cornerBoundTo(uint32_t halfEdge, uint32_t inputVertex) const;

  PropertyDataSet mPoints;
  PropertyDataSet mCorners;
  PropertyDataSet mHalfEdges;
  PropertyDataVector<Vector2<double>>* mPosition;
  PropertyDataVector<PointConnectivity>* mPointConnectivity;
  PropertyDataVector<unsigned int>* mCornerInputVertex;
  PropertyDataVector<HalfEdgeConnectivity>* mHalfEdgeConnectivity;
  PropertyDataBitVector<uint64_t>* mInterior;
  /// Holds the nodes of the position index: they live as long as the graph,
  /// so they need no allocation or release one by one.
  std::pmr::monotonic_buffer_resource mPointIndexMemory;
  /// Position to point index; exact comparison, maximum load factor 1.0.
  std::pmr::unordered_map<Vector2<double>, uint32_t, PositionHash> mPointIndex;

private:
  // Links \p h into the rotation of \p point behind every half-edge whose
  // angle does not come after its own.
  void insertIntoRotation(uint32_t point, uint32_t h);
  // The half-edge from \p from to \p to, or kNone.
  uint32_t findHalfEdge(uint32_t from, uint32_t to) const;
  // Adds the edge of a ring from \p from (corner \p corner) to \p to.
  bool addRingEdge(uint32_t from, uint32_t corner, uint32_t to);
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_EDGEGRAPH_H
