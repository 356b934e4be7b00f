//===- core/shapeops/ShapeOpsRows.cpp - The builtin rows of shape operations ===//
//
// One captureless function per row; the dispatch has taken and checked the
// arguments already (floats, bools and enumeration values by position).
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOps.h"

#include "core/shapeops/ShapeOpRow.h"

#include <iterator>

namespace ShapeOps {

namespace {

// Binds operation names of the rule language to functions and registers them. Each row pairs a
// name and a parameter type list with a call that fetches its arguments by position. The position
// counts every parameter, whatever its type, so "Scale,float,Scale,float,Scale,float" has its
// floats at 1, 3 and 5. The two "r" rows differ in their type list alone. installRows hands over
// this table first and then calls the installers of the other groups.
const ShapeOpRow kShapeOpRows[] = {
    VRD_SHAPE_OP_ROW("t", "Scale,float,Scale,float,Scale,float", t(p, a.i(0), a.f(1), a.i(2), a.f(3), a.i(4), a.f(5))),
    VRD_SHAPE_OP_ROW("s", "Scale,float,Scale,float,Scale,float", s(p, a.i(0), a.f(1), a.i(2), a.f(3), a.i(4), a.f(5))),
    VRD_SHAPE_OP_ROW("r", "float,float,float", r(p, a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("r", "CenterSelector,float,float,float", r(p, a.i(0), a.f(1), a.f(2), a.f(3))),
    VRD_SHAPE_OP_ROW("rotateScope", "float,float,float", rotateScope(p, a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("mirror", "bool,bool,bool", mirror(p, a.z(0), a.z(1), a.z(2))),
    VRD_SHAPE_OP_ROW("mirrorScope", "bool,bool,bool", mirrorScope(p, a.z(0), a.z(1), a.z(2))),
};

} // namespace

void installRows() {
  installRowTable(kShapeOpRows, std::size(kShapeOpRows));
  // Each group keeps its table private to its own source and exposes an installer, so a new group
  // needs a call here.
  installReaderRows();
  installShapeStackRows();
  installPivotRows();
  installAlignmentRows();
  installMaterialRows();
  installTextureCoordinateRows();
  installGeometryEditingRows();
  installExtrusionRows();
  installFootprintRows();
  installConvexifyRows();
  installInnerRectangleRows();
  installInsertionRows();
  installPrimitiveRows();
  installAnnotationRows();
  installScatterRows();
  installContextQueryRows();
  installDynamicImportRows();
  installInsertAlongUVRows();
  installOffsetRows();
}

} // namespace ShapeOps
