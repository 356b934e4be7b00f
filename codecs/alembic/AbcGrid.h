//===- codecs/alembic/AbcGrid.h - Grid cells as Alembic transforms --------===//
#ifndef VRD_CODECS_ALEMBIC_ABCGRID_H
#define VRD_CODECS_ALEMBIC_ABCGRID_H

#include "codecs/alembic/abcio/Schemas.h"
#include "codecs/common/Grid.h"

#include <memory>
#include <string>

namespace alembic {

using XformPtr = std::shared_ptr<abcio::OXform>;

/// Each cell is a transform under the root; the cells' child bounds are
/// written when the grid goes, so it must go before the archive is closed.
class AbcGrid : public common::Grid<XformPtr, XformPtr> {
public:
  explicit AbcGrid(double cellSize);
  ~AbcGrid() override;

protected:
  XformPtr createCell(const XformPtr& parent, const std::string& name) override;
};

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_ABCGRID_H
