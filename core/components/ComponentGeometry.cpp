//===- core/components/ComponentGeometry.cpp - Sources of a shape --------===//
#include "core/components/ComponentGeometry.h"

#include "core/shapes/Shape.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>

// Turns the shape's non-null meshes into component sources, each owning a copy moved by the scope
// transform, once the old list is cleared.
void applyComponentGeometry(const Shape& shape, std::vector<std::unique_ptr<ComponentSource>>& sources) {
  sources.clear();
  const GeometryAssetProxy* proxy = shape.mGeometry.get();
  if (proxy == nullptr)
    return;
  const std::vector<util::Mesh*>& meshes = proxy->mMeshes;
  if (std::all_of(meshes.begin(), meshes.end(), [](const util::Mesh* mesh) { return !mesh || mesh->isEmpty(); }))
    return;
  const util::Matrix<double> toScope = proxy->computeScopeTransform(shape.mScopeSize);
  sources.reserve(meshes.size());
  // The source keeps the mesh's position in the proxy's list, so skipped null entries leave gaps:
  // A, null, B gives 0 and 2.
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i] != nullptr)
      sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(*meshes[i], toScope),
                                                          static_cast<uint32_t>(i)));
}
