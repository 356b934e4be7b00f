//===- codecs/alembic/AbcGrid.cpp - Grid cells as Alembic transforms ------===//
#include "codecs/alembic/AbcGrid.h"

#include "codecs/alembic/ChildBounds.h"

namespace alembic {

// Makes each grid cell a transform object below the parent it is given and, on destruction, writes
// to every cell the child bounds gathered in mCells.
AbcGrid::AbcGrid(double cellSize) : common::Grid<XformPtr, XformPtr>(cellSize) {}

AbcGrid::~AbcGrid() {
  for (auto& [key, cell] : mCells)
    setChildBounds(*cell.object, cell.bounds);
}

XformPtr AbcGrid::createCell(const XformPtr& parent, const std::string& name) {
  return std::make_shared<abcio::OXform>(*parent, name);
}

} // namespace alembic
