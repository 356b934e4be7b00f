//===- tests/util/boolean/BooleanChecks.h - Checks of boolean results -----===//
//
// What the boolean tests check of a result independently of the engine: a
// triangulation of its faces (holes included) for CGAL and for the volume,
// and whether every edge is used once in each direction.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_UTIL_BOOLEAN_BOOLEANCHECKS_H
#define VRD_TESTS_UTIL_BOOLEAN_BOOLEANCHECKS_H

#include "CgalBooleanOracle.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/cdt/ConstrainedTriangulator.h"

#include <map>
#include <utility>

namespace vrdtest {

/// Every directed edge of the faces (hole faces included) is used exactly
/// once and its reverse exactly once (with \p nonManifold: as often as its
/// reverse); false for a mesh without faces.
inline bool isClosedOriented(const util::Mesh& mesh, bool nonManifold = false) {
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (const util::MeshFace& face : mesh.mFaces) {
    const size_t n = face.mVertexIndices.size();
    for (size_t k = 0; k < n; ++k)
      ++uses[{face.mVertexIndices[k], face.mVertexIndices[(k + 1) % n]}];
  }
  if (uses.empty())
    return false;
  for (const auto& [edge, count] : uses) {
    const auto back = uses.find({edge.second, edge.first});
    if (back == uses.end() || back->second != count || (!nonManifold && count != 1))
      return false;
  }
  return true;
}

/// The faces as triangles in their orientation (each face with its holes
/// triangulated in the plane its normal picks); false when a face does not
/// triangulate.
inline bool triangulateMesh(const util::Mesh& mesh, OracleMesh& out) {
  out = OracleMesh();
  for (const auto& p : mesh.mVertexCoords)
    out.mPoints.push_back({p.x, p.y, p.z});
  const util::FaceHoleMap holes(mesh.mHoles);
  util::ConstrainedTriangulator triangulator;
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    if (holes.isHole(f) || mesh.mFaces[f].mVertexIndices.empty())
      continue;
    std::vector<uint32_t> corners;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    auto ring = [&](const util::MeshFace& face) {
      const uint32_t first = static_cast<uint32_t>(corners.size());
      const uint32_t n = face.getCornerCount();
      for (uint32_t k = 0; k < n; ++k) {
        corners.push_back(face.mVertexIndices[k]);
        edges.emplace_back(first + k, first + (k + 1) % n);
      }
    };
    ring(mesh.mFaces[f]);
    bool withHoles = false;
    if (const util::IndexList* faceHoles = holes.getHoles(f))
      for (uint32_t h : *faceHoles) {
        ring(mesh.mFaces[h]);
        withHoles = true;
      }
    util::Vector3<double> normal;
    std::vector<util::Vector3<double>> outer;
    for (uint32_t v : mesh.mFaces[f].mVertexIndices)
      outer.push_back(mesh.mVertexCoords[v]);
    util::computeFaceNormal(outer, nullptr, normal);
    const int axis = util::dominantAxis(normal);
    std::vector<util::Vector2<double>> points;
    for (uint32_t v : corners)
      points.emplace_back(mesh.mVertexCoords[v][(axis + 1) % 3], mesh.mVertexCoords[v][(axis + 2) % 3]);
    std::vector<util::ConstrainedTriangulator::Triangle> triangles;
    if (!triangulator.triangulate(points, edges, withHoles, triangles) || triangles.empty())
      return false;
    for (const auto& t : triangles) {
      std::array<uint32_t, 3> tri{corners[t[0]], corners[t[1]], corners[t[2]]};
      if (normal[axis] < 0)
        std::swap(tri[1], tri[2]);
      out.mTriangles.push_back(tri);
    }
  }
  return true;
}

/// The signed volume enclosed by the triangles.
inline double triangleVolume(const OracleMesh& mesh) {
  double sum = 0;
  for (const auto& t : mesh.mTriangles) {
    const auto& a = mesh.mPoints[t[0]];
    const auto& b = mesh.mPoints[t[1]];
    const auto& c = mesh.mPoints[t[2]];
    sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return sum / 6.0;
}

/// \p mesh triangulated with its coordinates times \p scale.
inline OracleMesh scaledTriangles(const util::Mesh& mesh, double scale) {
  OracleMesh out;
  triangulateMesh(mesh, out);
  for (auto& p : out.mPoints)
    for (double& x : p)
      x = std::round(x * scale);
  return out;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_BOOLEAN_BOOLEANCHECKS_H
