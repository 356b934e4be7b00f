//===- util/boolean/BooleanRecords.h - Intersection points and segments ---===//
//
// The records the mesh boolean engine finds where its two operands meet:
// points, each on a vertex, edge or face of either operand, and segments
// between two points. The engine (util::MeshBoolean) names them
// IntersectionPoint and IntersectionSegment.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_BOOLEAN_BOOLEANRECORDS_H
#define VRD_UTIL_BOOLEAN_BOOLEANRECORDS_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>

namespace util {

/// Where an intersection point lies on one operand.
enum BooleanElementKind : uint32_t { kBooleanVertex = 0, kBooleanEdge = 1, kBooleanFace = 2 };

/// One point where the operands meet.
struct BooleanIntersectionPoint {
  /// Per operand index (0, 1): a vertex, edge or face index of that
  /// operand's util::BoolMesh, and its kind (BooleanElementKind). The
  /// insertion into an operand turns its entry into a vertex (kind 0).
  uint32_t mElement[2] = {0, 0};
  uint32_t mKind[2] = {kBooleanVertex, kBooleanVertex};
  /// In the operands' scaled coordinates (model units times 1,000,000).
  Vector3<double> mPosition;
  /// The segments that end here.
  IndexList mSegments;
  /// Found only where edges added by a triangulation meet the other
  /// operand; the result assembly may drop it.
  bool mRemovable = false;
};

/// A piece of an intersection curve between two points.
struct BooleanIntersectionSegment {
  uint32_t mPointA = 0;
  uint32_t mPointB = 0;
  /// Per operand index: the face (triangle) on which the segment was found.
  uint32_t mFace[2] = {0, 0};
};

} // namespace util

#endif // VRD_UTIL_BOOLEAN_BOOLEANRECORDS_H
