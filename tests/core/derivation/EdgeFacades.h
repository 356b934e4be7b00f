//===- tests/core/derivation/EdgeFacades.h - Shapes standing on footprint edges ===//
#ifndef VRD_TESTS_CORE_DERIVATION_EDGEFACADES_H
#define VRD_TESTS_CORE_DERIVATION_EDGEFACADES_H

#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"

#include "util/OrientedFrame.h"

#include <memory>

namespace vrdtest {

/// A facade of width |b - a| and height \p height standing on the edge from
/// \p a to \p b, facing outward of a footprint whose normal is up: a unit
/// quad in its own xy-plane, put there by the pivot and the scope.
inline std::unique_ptr<Shape> facadeOnEdge(const util::Vector3<double>& a, const util::Vector3<double>& b,
                                           double height) {
  const util::Vector3<double> up(0, 1, 0);
  util::Vector3<double> x = b - a;
  const double width = x.length();
  x.normalize();
  const util::Vector3<double> z = x.cross(up);
  double rx, ry, rz;
  util::computeOrientedFrame(x, up, z, rx, ry, rz);
  auto shape = std::make_unique<Shape>();
  using V = util::Vector3<double>;
  shape->setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("facade", new util::Mesh(polygonMesh({V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)})))));
  shape->mPivotPosition = a;
  shape->mPivotOrientation = V(rx, ry, rz);
  shape->mScopeSize = V(width, height, 1);
  return shape;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DERIVATION_EDGEFACADES_H
