//===- core/shapes/ShapeTextureCoordinates.cpp - uv sets of the shape's meshes ===//
//
// Each routine works on every mesh of the shape's own copy of the geometry
// (the proxy is detached first), so shapes sharing the geometry keep theirs.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include <string>

void Shape::setProjectionMatrix(size_t uvSet, const util::Matrix<double>& projection) {
  if (mProjections.size() <= uvSet)
    mProjections.resize(uvSet + 1);
  mProjections[uvSet] = projection;
}

void Shape::translateUVs(uint32_t uvSet, double du, double dv) {
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->offsetUVSet(uvSet, du, dv);
}

void Shape::scaleUVs(uint32_t uvSet, double su, double sv) {
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->scaleUVSet(uvSet, su, sv);
}

bool Shape::normalizeUVs(uint32_t uvSet, int32_t mode, bool collective, std::wstring& errors) {
  GeometryAssetProxy::detach(mGeometry);
  bool all = true;
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr && !mesh->normalizeUVs(uvSet, mode, collective, &errors))
      all = false;
  return all;
}
