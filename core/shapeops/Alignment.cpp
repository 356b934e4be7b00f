//===- core/shapeops/Alignment.cpp - Scope onto axes, centring ---------===//
#include "core/shapeops/ShapeOpRow.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"

#include "util/ToIntChecked.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace ShapeOps {

namespace {

/// Values of the rule language's AxesSelector enumeration.
enum AxesSelector : int32_t { AXES_X, AXES_XY, AXES_XYZ, AXES_XZ, AXES_Y, AXES_YZ, AXES_Z };

// The scaled matrix carries the unit cube onto the scope box, so (0.5, 0.5, 0.5) lands on the
// box's centre whatever its size, turn or position.
util::Vector3<double> scopeCentre(const Shape& shape) {
  util::Matrix<double> box;
  shape.getPivotScopeMatrixScaled(box);
  util::Vector3<double> centre;
  box.transformPoint(centre, util::Vector3<double>(0.5, 0.5, 0.5));
  return centre;
}

// Moves the top shape so that its scope centre meets that of the enclosing shape along the
// selected axes. The enclosing shape is the stack entry below the top, or the predecessor shape
// when the stack holds just one.
void center(Processor& processor, int32_t selector) {
  Shape& shape = *processor.mShapeStack.top(true);
  const Shape* enclosing = processor.mPredecessorShape;
  if (processor.mShapeStack.size() >= 2) {
    // The second entry is reached by lifting the top off for a moment. The reference taken above
    // stays valid because only ownership moves, and the push comes before the throw below, so a
    // failure leaves the stack complete.
    std::unique_ptr<Shape> top = processor.mShapeStack.pop();
    enclosing = processor.mShapeStack.top(true);
    processor.mShapeStack.push(std::move(top));
  }
  if (enclosing == nullptr)
    throw std::runtime_error("center: no enclosing shape");
  util::Matrix<double> scopeFrame;
  util::multiplyMatrix4(scopeFrame, shape.getPivotMatrix(), shape.getScopeMatrix());
  util::Vector3<double> delta;
  // The offset is turned into the scope's own axes before components are dropped, since the
  // selector names scope axes. With a scope turned 90 degrees about y, an offset of 4 along x
  // becomes one along local z, which AXES_Z keeps and AXES_X drops.
  util::invertMatrix4(scopeFrame).transformDirection(delta, scopeCentre(*enclosing) - scopeCentre(shape));
  bool keep[3] = {true, true, true};
  // Each case clears the axes that must not move: AXES_XZ turns an offset of (3, 2, -1) into (3,
  // 0, -1).
  switch (selector) {
  case AXES_X: keep[1] = keep[2] = false; break;
  case AXES_XY: keep[2] = false; break;
  case AXES_XYZ: break;
  case AXES_XZ: keep[1] = false; break;
  case AXES_Y: keep[0] = keep[2] = false; break;
  case AXES_YZ: keep[0] = false; break;
  case AXES_Z: keep[0] = keep[1] = false; break;
  default:
    // The flags are still all true here, so after the warning the shape is centred on all three
    // axes.
    vrdx::LogFormatter(vrd::LOG_WARNING, std::string("Rule '%s' : Unknown center selector.")) %
        processor.getCurrentRuleName();
  }
  for (int i = 0; i < 3; ++i)
    if (!keep[i])
      delta[i] = 0.0;
  shape.translateScopeLocal(delta);
}

/// W: object directions into world ones, by the initial shape's origin
/// orientation.
util::Matrix<double> worldTurn(Processor& processor) {
  util::Matrix<double> world;
  if (processor.mDerivationContext) {
    const double* o = processor.mDerivationContext->mOriginOrientation;
    util::rotationMatrixXYZ(world, o[0], o[1], o[2]);
  }
  return world;
}

/// A face or edge number given as a float: rounded to the nearest whole
/// number, ties to even. A value with no int32 (NaN, infinite, out of
/// range) counts as 0.
int32_t indexArgument(double value) {
  // For example, 2.5 gives 2, 3.5 gives 4 and -0.4 gives 0.
  return util::toIntChecked<int32_t>(std::nearbyint(value)).value_or(0);
}

/// The kernel's code of a FaceSelectorAny value.
int32_t anyFaceCode(int32_t selector) {
  enum { ANY, LARGEST, LOWEST };
  // ANY takes value 0 here, so LARGEST is 1, while in faceCode it is 0. Both give -3, which is why
  // the two selectors need separate functions.
  return selector == ANY ? -4 : selector == LARGEST ? -3 : selector == LOWEST ? -2 : -5;
}

/// The kernel's code of a FaceSelector value.
int32_t faceCode(int32_t selector) {
  enum { LARGEST, LOWEST };
  return selector == LARGEST ? -3 : selector == LOWEST ? -2 : -5;
}

/// The kernel's code of an EdgeSelector value.
int32_t edgeCode(int32_t selector) {
  enum { LONGEST, LOWEST };
  // These codes differ from the face codes: LOWEST is -1 here but -2 for a face, so the two must
  // not be swapped.
  return selector == LONGEST ? -2 : selector == LOWEST ? -1 : -3;
}

/// yUp makes the face normal the y axis (type 1), zUp the z axis (type 2).
int32_t upType(int32_t selector) {
  enum { Y_UP, Z_UP };
  return selector == Z_UP ? 2 : 1;
}

// The mode tells how face and edge are to be read: 0 takes both as numbers, 1 a face code and an
// edge number, 2 a face number and an edge code, 3 both as codes. Needs a derivation context,
// whose pivot transform it reads.
void alignToGeometry(Processor& processor, int32_t up, int32_t mode, int32_t face, int32_t edge) {
  processor.mShapeStack.top(true)->alignScopeToGeometryFrame(upType(up), mode, face, edge,
                                                             processor.mDerivationContext->mPivotTransform);
}

// The indices and accessors in a row must follow its signature string: a.i for selectors, a.f for
// floats. In the form with a single float, that number is the edge, and the face is fixed at 0. Z
// up, face 2.0 and the longest edge give type 2, mode 2, face 2, edge -2.
const ShapeOpRow kAlignmentRows[] = {
    VRD_SHAPE_OP_ROW("alignScopeToAxes", "", p.mShapeStack.top(true)->alignScopeToWorldAxes(worldTurn(p))),
    VRD_SHAPE_OP_ROW("alignScopeToAxes", "AlignAxesSelector",
                     p.mShapeStack.top(true)->alignScopeToAxes(a.i(0), worldTurn(p))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,Auto", alignToGeometry(p, a.i(0), 3, -1, 0)),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,FaceSelectorAny,EdgeSelector",
                     alignToGeometry(p, a.i(0), 3, anyFaceCode(a.i(1)), edgeCode(a.i(2)))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,float",
                     alignToGeometry(p, a.i(0), 0, 0, indexArgument(a.f(1)))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,float,EdgeSelector",
                     alignToGeometry(p, a.i(0), 2, indexArgument(a.f(1)), edgeCode(a.i(2)))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,float,float",
                     alignToGeometry(p, a.i(0), 0, indexArgument(a.f(1)), indexArgument(a.f(2)))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometry", "UpAxisSelector,FaceSelector,float",
                     alignToGeometry(p, a.i(0), 1, faceCode(a.i(1)), indexArgument(a.f(2)))),
    VRD_SHAPE_OP_ROW("alignScopeToGeometryBBox", "AlignBBoxAxes",
                     p.mShapeStack.top(true)->alignScopeToGeometryBBox(a.i(0))),
    VRD_SHAPE_OP_ROW("center", "AxesSelector", center(p, a.i(0))),
};

} // namespace

void installAlignmentRows() {
  installRowTable(kAlignmentRows, std::size(kAlignmentRows));
}

} // namespace ShapeOps
