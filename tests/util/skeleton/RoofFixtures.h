//===- tests/util/skeleton/RoofFixtures.h - Footprints and roof checks ----===//
#ifndef TESTS_UTIL_SKELETON_ROOFFIXTURES_H
#define TESTS_UTIL_SKELETON_ROOFFIXTURES_H

#include "OffsetCorpus.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/skeleton/SkeletonRoof.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace roof_fixtures {

using Point3 = util::Vector3<double>;
using skeleton_corpus::Loop;

/// Face 0 the outline (counter-clockwise), then one face per hole
/// (clockwise), each corner its own vertex.
inline util::Mesh footprint(const Loop& outer, const std::vector<Loop>& holes = {}) {
  return skeleton_corpus::meshOfLoops("footprint", outer, holes);
}

struct Roof {
  std::unique_ptr<util::Mesh> mMesh;
  std::vector<uint64_t> mWalls;
};

inline Roof makeRoof(const util::Mesh& source, cgal::RoofType type, double value, bool byHeight = false,
                     double eave = 0.0, double gable = 0.0) {
  Roof roof;
  roof.mWalls = {99}; // cleared by the kernel
  roof.mMesh = cgal::createSkeletonRoof(source, util::FaceHoleMap(source.mHoles), 0, type, value, byHeight, eave, gable,
                                        roof.mWalls);
  return roof;
}

inline bool near(const Point3& a, const Point3& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

/// How many vertices of the mesh lie within the tolerance of \p p.
inline size_t countNear(const util::Mesh& mesh, const Point3& p, double tolerance = 1e-9) {
  size_t n = 0;
  for (const Point3& q : mesh.mVertexCoords)
    n += near(p, q, tolerance) ? 1 : 0;
  return n;
}

/// Whether some face of the mesh has a corner at each of \p points.
inline bool hasFaceThrough(const util::Mesh& mesh, const std::vector<Point3>& points, double tolerance = 1e-9) {
  for (const util::MeshFace& face : mesh.mFaces) {
    size_t found = 0;
    for (const Point3& p : points)
      for (const uint32_t v : face.mVertexIndices)
        if (near(mesh.mVertexCoords[v], p, tolerance)) {
          ++found;
          break;
        }
    if (found == points.size())
      return true;
  }
  return false;
}

/// The largest distance of a face's corners from the plane through its
/// first corner with its Newell normal.
inline double planarityError(const util::Mesh& mesh, const util::MeshFace& face, Point3& normal) {
  util::computeFaceNormal(mesh.mVertexCoords, &face, normal);
  const Point3& base = mesh.mVertexCoords[face.mVertexIndices[0]];
  double worst = 0.0;
  for (const uint32_t v : face.mVertexIndices)
    worst = std::max(worst, std::fabs((mesh.mVertexCoords[v] - base).dot(normal)));
  return worst;
}

/// Whether face \p f is a vertical triangle.
inline bool isVerticalTriangle(const util::Mesh& mesh, uint64_t f) {
  if (f >= mesh.mFaces.size() || mesh.mFaces[f].mVertexIndices.size() != 3)
    return false;
  Point3 normal;
  util::computeFaceNormal(mesh.mVertexCoords, &mesh.mFaces[f], normal);
  return std::fabs(normal.z) < 1e-9;
}

} // namespace roof_fixtures

#endif // TESTS_UTIL_SKELETON_ROOFFIXTURES_H
