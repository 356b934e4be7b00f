//===- codecs/alembic/ChildBounds.h - Child bounds of a transform ---------===//
#ifndef VRD_CODECS_ALEMBIC_CHILDBOUNDS_H
#define VRD_CODECS_ALEMBIC_CHILDBOUNDS_H

#include "codecs/alembic/abcio/Schemas.h"
#include "vrdx/BoundingBox.h"

#include <memory>
#include <vector>

namespace vrdx {
class Mesh;
}

namespace alembic {

/// The child bounds of \p xform: the box's minimum, then maximum corner.
void setChildBounds(abcio::OXform& xform, const vrdx::BoundingBox& bounds);
/// The same with the union of the meshes' bounding boxes.
void setChildBoundsOfMeshes(abcio::OXform& xform, const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes);

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_CHILDBOUNDS_H
