//===- util/meshrepair/FaceProjection.cpp - Faces as planar rings ---------===//
#include "util/meshrepair/FaceProjection.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"

namespace util {

// The axis comes from the stored normal. The functions below pass the reported axis on to
// projectAlongAxis for their test points, so points and outline lie in the same plane.
Polygon2d projectFaceToDominantPlane(const std::vector<Vector3<double>>& coords, const MeshFace& face, int& axis) {
  axis = dominantAxis(face.mNormal);
  std::vector<Vector2<double>> points;
  points.reserve(face.mVertexIndices.size());
  for (uint32_t v : face.mVertexIndices)
    points.push_back(projectAlongAxis(coords[v], axis));
  return Polygon2d(std::move(points));
}

bool isPointInFace(const std::vector<Vector3<double>>& coords, const MeshFace& face, const Vector3<double>& point) {
  int axis = 0;
  const Polygon2d outline = projectFaceToDominantPlane(coords, face, axis);
  return pointInPolygon2d(projectAlongAxis(point, axis), outline);
}

namespace {

// Whether some corner of a lies inside (or, with inside false, outside) the
// projected outline of b.
bool hasCornerOnSide(const std::vector<Vector3<double>>& coords, const MeshFace& a, const MeshFace& b, bool inside) {
  // A face without corners is neither inside nor outside, so faceContains can accept it as
  // contained; returning here also spares projecting b.
  if (a.mVertexIndices.empty())
    return false;
  int axis = 0;
  const Polygon2d outline = projectFaceToDominantPlane(coords, b, axis);
  // One corner on the wanted side decides. A face straddling b's outline, with corners on both
  // sides, therefore makes both isFaceInside and isFaceOutside true.
  for (uint32_t v : a.mVertexIndices)
    if (pointInPolygon2d(projectAlongAxis(coords[v], axis), outline) == inside)
      return true;
  return false;
}

} // namespace

bool Mesh::isFaceInside(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t a,
                        uint32_t b) {
  return hasCornerOnSide(coords, faces[a], faces[b], true);
}

// Full containment of the corners is the negation of this test, not isFaceInside, which a single
// inner corner satisfies.
bool Mesh::isFaceOutside(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces, uint32_t a,
                         uint32_t b) {
  return hasCornerOnSide(coords, faces[a], faces[b], false);
}

} // namespace util
