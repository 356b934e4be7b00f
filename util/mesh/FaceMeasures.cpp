//===- util/mesh/FaceMeasures.cpp - Frames and corner measures of faces ---===//
#include "util/GeometryUtils.h"
#include "util/math/FrameRows.h"
#include "util/mesh/FaceFrames.h"
#include "util/mesh/MeshTolerances.h"

#include <cmath>

namespace util {

// Builds orthonormal frames on a face and measures its corners from the stored face normal and the
// shared coordinates. Corner numbers wrap around the face in one lookup that the functions here go
// through, so they can ask for the corner after the last one. The frames take their first axis
// from an edge and fall back to world Y when the edge gives no direction.
static const Vector3<double>& cornerPosition(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                                             uint32_t corner) {
  return coords[face.mVertexIndices[corner % face.getCornerCount()]];
}

Matrix<double>& computeFaceFrameOfRecord(Matrix<double>& out, const std::vector<Vector3<double>>& coords,
                                         const MeshFace& face) {
  const Vector3<double>& n = face.mNormal;
  Vector3<double> e = cornerPosition(coords, face, 1) - cornerPosition(coords, face, 0);
  e.normalize();
  // Removing the part along n leaves the edge's direction within the face plane.
  Vector3<double> x = e - n * n.dot(e);
  if (x.length() < kReferenceAxisMinLength) {
    const Vector3<double> worldY(0, 1, 0);
    x = worldY - n * n.dot(worldY);
  }
  const double length = x.length();
  x = Vector3<double>(x.x / length, x.y / length, x.z / length);
  setFrameRows(out, x, n.cross(x), n);
  return out;
}

Matrix<double>& computeFaceFrameOfRecordAtCorner(Matrix<double>& out, const std::vector<Vector3<double>>& coords,
                                                 const MeshFace& face, int32_t corner) {
  const int64_t count = face.getCornerCount();
  Vector3<double> x;
  if (count >= 1) {
    x = Vector3<double>(0, 1, 0);
    // The double remainder brings negative corners into range: -1 of 4 gives (-1 + 4) % 4 = 3.
    const int64_t start = ((corner % count) + count) % count;
    // Edges too short to normalize are passed over; if none is usable, x stays world Y.
    for (int64_t f = start; f < start + count; ++f) {
      Vector3<double> edge = cornerPosition(coords, face, static_cast<uint32_t>((f + 1) % count)) -
                             cornerPosition(coords, face, static_cast<uint32_t>(f % count));
      if (edge.normalize()) {
        x = edge;
        break;
      }
    }
  }
  Vector3<double> y = face.mNormal.cross(x);
  y.normalize();
  // The third row comes from x and y, not from the stored normal, so it is perpendicular to both
  // even when the normal is not quite perpendicular to the edge.
  setFrameRows(out, x, y, x.cross(y));
  return out;
}

Vector3<double>& computeInwardEdgeNormal(Vector3<double>& out, const std::vector<Vector3<double>>& coords,
                                         const MeshFace& face, uint32_t i) {
  Vector3<double> e = cornerPosition(coords, face, i + 1) - cornerPosition(coords, face, i);
  e.normalize();
  // For corners counterclockwise about the normal this points into the face: normal (0, 0, 1) and
  // edge (1, 0, 0) give (0, 1, 0).
  out = face.mNormal.cross(e);
  out.normalize();
  return out;
}

bool isReflexCorner(const std::vector<Vector3<double>>& coords, const MeshFace& face, uint32_t i) {
  const uint32_t count = face.getCornerCount();
  const Vector3<double>& v = cornerPosition(coords, face, i);
  const Vector3<double>& prev = cornerPosition(coords, face, i + count - 1);
  const Vector3<double>& next = cornerPosition(coords, face, i + 1);
  Vector3<double> turn = (v - prev).cross(next - v);
  turn.normalize();
  const double ax = std::fabs(turn.x), ay = std::fabs(turn.y), az = std::fabs(turn.z);
  const size_t axis = (az > std::max(ax, ay)) ? 2 : (ay > ax ? 1 : 0);
  // Only the turn's largest component is compared, where its sign is most reliable. A straight
  // corner has no turn and is not reflex.
  return face.mNormal[axis] * turn[axis] < 0.0;
}

} // namespace util
