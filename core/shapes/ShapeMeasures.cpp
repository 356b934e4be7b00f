//===- core/shapes/ShapeMeasures.cpp - Box, normals and materials of the geometry ===//
#include "core/shapes/Shape.h"

#include "util/Material.h"
#include "util/Shader.h"

// Reads the geometry's box through the tracking placement and rewrites normals and materials on
// the shape's own meshes: both writers detach the shared proxy before they touch a mesh, while the
// box query changes nothing.
util::BoundingBox Shape::getGeometryBoundingBox(const util::Matrix<double>& frame) const {
  util::Matrix<double> placement;
  util::multiplyMatrix4(placement, frame, computeTrackingTransform());
  return computeWorldBoundingBox(placement);
}

void Shape::computeVertexNormals(double creaseAngle) {
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->computeVertexNormals(creaseAngle);
}

void Shape::resetGeometryMaterials() {
  GeometryAssetProxy::detach(mGeometry);
  const util::Material standard(util::Shader::getDefaultShader());
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->setMaterial(standard);
}
