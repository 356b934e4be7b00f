//===- core/shapeops/MaterialBuiltins.cpp - Colour, material reset, clean-up ===//
//
// The colour forms and setMaterial edit the current shape's material through
// the processor's material edit memo; resetMaterial returns the shape or its
// geometry to the default material; cleanupGeometry welds and simplifies the
// geometry, keeping it when nothing would be left.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/ShapeOpRow.h"

#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"

#include "util/Material.h"
#include "util/Shader.h"
#include "util/meshrepair/GeometryCleanup.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace ShapeOps {

namespace {

/// Values of the rule language's MaterialTargetSelector enumeration.
enum MaterialTarget : int32_t { TARGET_SHAPE = 0, TARGET_GEOMETRY = 1, TARGET_ALL = 2 };

void resetShapeMaterial(Shape& shape) {
  shape.mMaterial = util::Material(util::Shader::getDefaultShader());
}

void resetMaterial(Processor& processor, int32_t target) {
  Shape& shape = *processor.mShapeStack.top(true);
  if (target == TARGET_SHAPE || target == TARGET_ALL)
    resetShapeMaterial(shape);
  if (target == TARGET_GEOMETRY || target == TARGET_ALL)
    shape.resetGeometryMaterials();
}

void cleanupGeometry(Processor& processor, int32_t selector, double tolerance) {
  Shape& shape = *processor.mShapeStack.top(true);
  shape.updateTrackedVertices();
  // NaN counts as no tolerance.
  const double t = std::isnan(tolerance) ? 0.0 : std::min(1.0, std::max(0.0, tolerance));
  const int32_t result = cleanupGeometryKernel(shape.mGeometry, shape.mScopeSize, selector, t);
  if (result < 0)
    processor.reportError(L"Whole geometry deleted, ignoring operation (keeping original geometry).");
  else if (result > 0)
    shape.fitScopeToGeometry(false);
}

const ShapeOpRow kMaterialRows[] = {
    VRD_SHAPE_OP_ROW("color", "string", p.color(a.as<std::wstring>(0))),
    VRD_SHAPE_OP_ROW("color", "float,float,float", p.color(a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("color", "float,float,float,float", p.color(a.f(0), a.f(1), a.f(2), a.f(3))),
    VRD_SHAPE_OP_ROW("resetMaterial", "", resetShapeMaterial(*p.mShapeStack.top(true))),
    VRD_SHAPE_OP_ROW("resetMaterial", "MaterialTargetSelector", resetMaterial(p, a.i(0))),
    VRD_SHAPE_OP_ROW("setMaterial", "StringArray", p.setMaterialFromPairs(a.as<GC::StringArray>(0))),
    VRD_SHAPE_OP_ROW("cleanupGeometry", "ComponentSelector,float", cleanupGeometry(p, a.i(0), a.f(1))),
};

} // namespace

void installMaterialRows() {
  installRowTable(kMaterialRows, std::size(kMaterialRows));
}

} // namespace ShapeOps
