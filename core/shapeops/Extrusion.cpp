//===- core/shapeops/Extrusion.cpp - The extrude built-ins ---------------===//
//
// The front ends of Shape::extrude: the direction mode of the selector, the
// world orientation for the world axes, and the extrusion auto tags, which
// the shape record's component cannot reach itself.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/AutoTags.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"
#include "util/GeometryUtils.h"

#include <iterator>
#include <string>

namespace ShapeOps {
namespace {

/// Values of the rule language's AutoTag enumeration that extrusion uses.
enum ExtrusionAutoTag : size_t {
  AUTO_TAG_EXTRUDE = 0,
  AUTO_TAG_BOTTOM = 1,
  AUTO_TAG_SIDE_OUTER = 2,
  AUTO_TAG_SIDE_INNER = 3,
  AUTO_TAG_TOP = 4
};

const Shape::ExtrusionTags& extrusionTags() {
  static const Shape::ExtrusionTags tags = [] {
    const std::vector<util::Tag>& all = AutoTags::getNames().mTags;
    return Shape::ExtrusionTags{all[AUTO_TAG_EXTRUDE], all[AUTO_TAG_BOTTOM], all[AUTO_TAG_SIDE_OUTER],
                                all[AUTO_TAG_SIDE_INNER], all[AUTO_TAG_TOP]};
  }();
  return tags;
}

/// The direction mode of an AxisWorld selector value.
int32_t modeOfAxis(int32_t axis) {
  switch (axis) {
  case 0:
  case 3: return Shape::EXTRUDE_AXIS_X;
  case 1:
  case 4:
  case 6: return Shape::EXTRUDE_AXIS_Y;
  case 2:
  case 5: return Shape::EXTRUDE_AXIS_Z;
  case 7: return Shape::EXTRUDE_AXIS_Y_FLAT_TOP;
  case 9: return Shape::EXTRUDE_AXIS_VERTEX_NORMAL;
  default: return Shape::EXTRUDE_AXIS_FACE_NORMAL;
  }
}

void extrude(Processor& p, const util::Matrix<double>& world, int32_t mode, double distance) {
  Shape& shape = *p.mShapeStack.top(true);
  if (shape.isGeometryEmpty()) {
    p.reportWarning(L"Processor::extrude(): empty mesh encountered, aborting execution.");
    return;
  }
  std::wstring error, warning;
  const bool done = shape.extrude(distance, world, error, warning, mode, extrusionTags());
  if (!warning.empty())
    p.reportWarning(warning);
  if (!done)
    p.reportError(L"Extrude failed : " + error);
}

void extrudeAlong(Processor& p, int32_t axis, double distance) {
  util::Matrix<double> world;
  if (p.mDerivationContext) {
    const double* o = p.mDerivationContext->mOriginOrientation;
    util::rotationMatrixXYZ(world, o[0], o[1], o[2]);
  }
  extrude(p, world, modeOfAxis(axis), distance);
}

const ShapeOpRow kExtrusionRows[] = {
    VRD_SHAPE_OP_ROW("extrude", "float", extrude(p, util::Matrix<double>(), Shape::EXTRUDE_AXIS_FACE_NORMAL, a.f(0))),
    VRD_SHAPE_OP_ROW("extrude", "AxisWorld,float", extrudeAlong(p, a.i(0), a.f(1))),
};

} // namespace

void installExtrusionRows() {
  installRowTable(kExtrusionRows, std::size(kExtrusionRows));
}

} // namespace ShapeOps
