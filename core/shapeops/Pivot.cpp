//===- core/shapeops/Pivot.cpp - setPivot: the pivot to a scope corner ----===//
#include "core/shapeops/ShapeOpRow.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include <cmath>
#include <iterator>

namespace ShapeOps {

namespace {

/// Values of the rule language's AxisMapSelector enumeration.
enum AxisMap : int32_t { XYZ = 0, YZX = 1 };

void setPivot(Processor& processor, int32_t axisMap, double corner) {
  Shape& shape = *processor.mShapeStack.top(true);
  if (shape.isGeometryEmpty()) {
    processor.reportWarning(L"Processor::setPivot(): empty mesh encountered, aborting execution.");
    return;
  }
  const int32_t mode = axisMap == XYZ ? 1 : axisMap == YZX ? 2 : 3;
  // Any corner is taken modulo 8, so a value past the int range only needs
  // to land on a whole number; NaN picks corner 0.
  const double rounded = std::nearbyint(corner);
  const int32_t k = std::isfinite(rounded) ? static_cast<int32_t>(std::fmod(rounded, 8.0)) : 0;
  shape.setPivotToCorner(mode, k);
}

const ShapeOpRow kPivotRows[] = {
    VRD_SHAPE_OP_ROW("setPivot", "AxisMapSelector,float", setPivot(p, a.i(0), a.f(1))),
};

} // namespace

void installPivotRows() {
  installRowTable(kPivotRows, std::size(kPivotRows));
}

} // namespace ShapeOps
