//===- codecs/alembic/ChildBounds.h - Child bounds of a transform ---------===//
#ifndef VRD_CODECS_ALEMBIC_CHILDBOUNDS_H
#define VRD_CODECS_ALEMBIC_CHILDBOUNDS_H

#include "codecs/alembic/abcio/Schemas.h"
#include "vrdx/BoundingBox.h"

namespace alembic {

/// The child bounds of \p xform: the box's minimum, then maximum corner.
void setChildBounds(abcio::OXform& xform, const vrdx::BoundingBox& bounds);

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_CHILDBOUNDS_H
