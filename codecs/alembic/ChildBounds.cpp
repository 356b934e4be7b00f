//===- codecs/alembic/ChildBounds.cpp - Child bounds of a transform -------===//
#include "codecs/alembic/ChildBounds.h"

#include "vrdx/Mesh.h"

#include <array>

namespace alembic {

// Stores a bounding box, given directly or gathered from meshes, as the child bounds in a
// transform's schema.
void setChildBounds(abcio::OXform& xform, const vrdx::BoundingBox& bounds) {
  const auto& min = bounds.getMin();
  const auto& max = bounds.getMax();
  const std::array<double, 6> corners = {min[0], min[1], min[2], max[0], max[1], max[2]};
  xform.getSchema().getChildBoundsProperty().set(corners);
}

void setChildBoundsOfMeshes(abcio::OXform& xform, const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes) {
  // With no meshes the default-constructed box is passed on as it is. The mesh pointers are
  // dereferenced, so none may be null.
  vrdx::BoundingBox bounds;
  for (const auto& mesh : meshes)
    bounds.add(mesh->getBoundingBox());
  setChildBounds(xform, bounds);
}

} // namespace alembic
