//===- tests/core/shapeops/PlacedOrientation.h - Shape geometry for the CGAL oracle ===//
//
// A shape's meshes, placed by its tracking transform (the scope's mirror
// included) and triangulated with their holes, as CGAL's orientation oracle
// reads them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_PLACEDORIENTATION_H
#define VRD_TESTS_CORE_SHAPEOPS_PLACEDORIENTATION_H

#include "CgalOrientationOracle.h"

#include "core/shapes/Shape.h"
#include "util/Triangulator.h"

#include <array>
#include <memory>
#include <vector>

namespace vrdtest {

/// Whether CGAL finds each mesh of \p shape, placed and triangulated, an
/// outward solid; false when one is not closed.
inline bool placedMeshesOutward(const Shape& shape) {
  const util::Matrix<double> placement = shape.computeTrackingTransform();
  util::Triangulator triangulator;
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes) {
    const std::unique_ptr<util::Mesh> triangles = triangulator.triangulateMesh(*mesh, nullptr, false);
    std::vector<std::array<double, 3>> points;
    for (const util::Vector3<double>& c : triangles->mVertexCoords) {
      util::Vector3<double> p;
      placement.transformPoint(p, c);
      points.push_back({p[0], p[1], p[2]});
    }
    std::vector<std::array<uint32_t, 3>> corners;
    for (const util::MeshFace& face : triangles->mFaces)
      corners.push_back({face.mVertexIndices[0], face.mVertexIndices[1], face.mVertexIndices[2]});
    try {
      if (!cgalIsOutwardOriented(points, corners))
        return false;
    } catch (const std::runtime_error&) {
      return false;
    }
  }
  return true;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPEOPS_PLACEDORIENTATION_H
