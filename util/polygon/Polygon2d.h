//===- util/polygon/Polygon2d.h - Planar rings and regions with holes ------===//
//
// A Polygon2d is one implicitly closed ring (the first point is not repeated)
// that may own the mesh face it was taken from: corner k of the face carries
// the per-corner data of point k. Copies are deep, so two polygons never
// share a face. Outer rings run counter-clockwise, holes clockwise; nothing
// here enforces it.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_POLYGON2D_H
#define UTIL_POLYGON_POLYGON2D_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <memory>
#include <vector>

namespace util {

class PolygonRandom;

class Polygon2d {
public:
  std::vector<Vector2<double>> mPoints;
  /// The face the ring was taken from, or null.
  std::unique_ptr<MeshFace> mSourceFace;

  Polygon2d() = default;
  explicit Polygon2d(std::vector<Vector2<double>> points) : mPoints(std::move(points)) {}
  /// A ring with a copy of \p sourceFace.
  Polygon2d(std::vector<Vector2<double>> points, const MeshFace& sourceFace);
  Polygon2d(const Polygon2d& other);
  Polygon2d(Polygon2d&& other) noexcept;
  ~Polygon2d();
  Polygon2d& operator=(const Polygon2d& other) { return assign(other); }
  Polygon2d& operator=(Polygon2d&& other) noexcept;

  /// Copy assignment: the points and a fresh copy of the other's face (or
  /// null) replace ours; self-assignment keeps everything.
  Polygon2d& assign(const Polygon2d& other);

  /// Twice the signed area, counter-clockwise positive; 0 below 3 points.
  double signedArea() const;
  /// The area centroid (closing edge included); (0, 0) below 3 points.
  Vector2<double> centroid() const;

  /// False when two vertices are closer than 0.001 in x or in y.
  bool hasDistinctCoordinates() const;
  /// False when two edge directions (a direction shorter than 1e-25 counts
  /// as (0, 1)) are within 0.1 degrees of parallel or anti-parallel.
  bool hasNoParallelEdges() const;
  /// Moves every vertex towards the vertex average by random shares (two
  /// draws per vertex, x first) of \p amplitude times the polygon's width
  /// and height.
  void jitterTowardsCentre(PolygonRandom& random, double amplitude);

  /// Whether \p point lies inside; otherwise it is tried once more moved
  /// by \p factor of the way towards the vertex average, and replaced when
  /// that position is inside.
  bool pullInside(Vector2<double>& point, double factor) const;

  /// Rotates every point counter-clockwise by \p degrees about the origin,
  /// exactly at multiples of 90; an angle of 0 (or -0) touches nothing.
  void rotate(double degrees);
  /// Drops points whose corner angle is within \p toleranceRadians of pi,
  /// and points that coincide with a neighbour, while 4 or more remain. A
  /// negative (or NaN) tolerance does nothing.
  void removeStraightVertices(double toleranceRadians);
  /// Drops points whose squared distance from the line through their
  /// neighbours is at most \p toleranceSquared, while 4 or more remain. A
  /// negative (or NaN) tolerance does nothing.
  void removeNearChordVertices(double toleranceSquared);
  /// The longest distance between consecutive points, closing edge included.
  double longestEdgeLength() const;
  /// Rotates the ring so that it starts at the first point j with the
  /// smallest |point j - p| + |point j+1 - q|.
  void startAtEdge(const Vector2<double>& p, const Vector2<double>& q);

  /// Whether the ring turns clockwise at corner \p i by at least 1 degree
  /// (sine compared squared). Rings of 3 points or fewer have none. On a
  /// counter-clockwise ring these are its reflex corners, on a clockwise
  /// hole the corners that are reflex for the region around it.
  bool isReflexCorner(size_t i) const;
  /// Casts the ray from corner \p b through corner \p a and finds where it
  /// first meets an edge beyond a (ray parameter above 1), skipping the
  /// edges that end at a or b; with \p facing, edges whose line has the
  /// start less than 8e-4 on its left are skipped too. A hit up to 8e-4
  /// beyond an edge's end counts only when no proper hit lies before it,
  /// and a proper hit on a neighbouring edge within 0.0016 still beats it.
  /// \p hitEdge is -1 when nothing is hit; \p hitPoint is then untouched.
  void castEdgeExtension(size_t a, size_t b, Vector2<double>& hitPoint, int& hitEdge, bool facing) const;
  /// castEdgeExtension for the ray from \p start along \p direction (any
  /// length), counting hits with a positive ray parameter; the facing test
  /// always applies.
  void castRay(const Vector2<double>& start, const Vector2<double>& direction, Vector2<double>& hitPoint,
               int& hitEdge) const;

  /// Splits this counter-clockwise simple ring into convex pieces, one cut
  /// per piece and pass, always the shortest cut along an edge extension at
  /// a reflex corner that is shorter than \p maxCutLength (earliest corner,
  /// then the incoming edge, on ties). Pieces are appended to \p out; a
  /// ring that cannot be cut further is appended when its area exceeds
  /// 1e-6. The first piece list is a copy of this ring with its source
  /// face; pieces made by cuts have none. Answers false when a reflex
  /// corner's extension meets nothing or a cut leaves fewer than 3 points
  /// (\p out may then hold some pieces).
  /// \throws std::runtime_error "splitToConvexPolygons() failed." when the
  /// pass counted from 0 as 500 has run.
  bool splitToConvexPolygons(std::vector<std::shared_ptr<Polygon2d>>& out, double maxCutLength) const;
};

/// Crossing number with a ray to the left of \p point and half-open y spans:
/// points on a left or bottom side are outside, on a right or top side
/// inside. Only the ring's points are read.
bool pointInPolygon2d(const Vector2<double>& point, const Polygon2d& ring);

/// Writes the length to \p length in every case. Answers true and divides
/// when the length exceeds 1e-25 strictly; else the vector becomes (0, 1).
bool normalizeSafe2d(Vector2<double>& vector, double& length);

/// The angle at \p o between the directions to \p a and \p b, in degrees;
/// a direction of length 1e-25 or less counts as (0, 1).
double cornerAngleDegrees(const Vector2<double>& a, const Vector2<double>& o, const Vector2<double>& b);

namespace Polygon2DUtils {

/// One region: a shared outer ring and shared hole rings, in no particular
/// order. Splitting a region shares the rings, it never copies them.
struct Polygon2dWithHoles {
  std::shared_ptr<Polygon2d> mOuter;
  std::vector<std::shared_ptr<Polygon2d>> mHoles;
};

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_POLYGON2D_H
