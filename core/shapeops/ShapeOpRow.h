//===- core/shapeops/ShapeOpRow.h - One builtin row of a shape operation ===//
//
// Each file of this component keeps a table of these rows beside its
// operations; ShapeOps::installRows binds every table.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_SHAPEOPROW_H
#define VRD_CORE_SHAPEOPS_SHAPEOPROW_H

#include "core/processor/BuiltinDispatch.h"

#include <cstddef>

namespace ShapeOps {

struct ShapeOpRow {
  const char* mName;
  const char* mTypes;
  BuiltinHandler mHandler;
};

/// Binds \p count rows of \p rows.
inline void installRowTable(const ShapeOpRow* rows, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k)
    BuiltinDispatch::install(rows[k].mName, rows[k].mTypes, rows[k].mHandler);
}

/// The readers: scope, pivot, trim switches, indices, seeds, ids and the
/// initial shape's values.
void installReaderRows();
/// _$push, _$pop and NIL.
void installShapeStackRows();
/// setPivot.
void installPivotRows();
/// center.
void installAlignmentRows();
/// color, resetMaterial, setMaterial, cleanupGeometry.
void installMaterialRows();
/// The projections and uv-set edits.
void installTextureCoordinateRows();
/// reduceGeometry, rectify, resetGeometry, the normal edits, deleteHoles,
/// deleteTags and eulerAngleDiff.
void installGeometryEditingRows();
/// extrude(float) and extrude(AxisWorld, float).
void installExtrusionRows();
/// footprint.
void installFootprintRows();
/// convexify() and convexify(float).
void installConvexifyRows();
/// innerRectangle(AlignmentMode, SplitNode) and innerRect().
void installInnerRectangleRows();
/// i in its four forms.
void installInsertionRows();
/// The primitive built-ins.
void installPrimitiveRows();
/// tag, texture and trim.
void installAnnotationRows();
/// scatter in its two forms.
void installScatterRows();
/// label and the context queries.
void installContextQueryRows();
/// _$appendDynamicImportCount.
void installDynamicImportRows();
/// insertAlongUV in its two forms.
void installInsertAlongUVRows();
/// offset in its two forms.
void installOffsetRows();

} // namespace ShapeOps

/// A row whose handler runs BODY with the processor as p, the arguments as a
/// and the result slot as result.
#define VRD_SHAPE_OP_ROW(NAME, TYPES, BODY)                                                                            \
  ShapeOps::ShapeOpRow {                                                                                               \
    NAME, TYPES, [](Processor& p, BuiltinArguments& a, BuiltinResult& result) {                                        \
      (void)p;                                                                                                         \
      (void)a;                                                                                                         \
      (void)result;                                                                                                    \
      BODY;                                                                                                            \
    }                                                                                                                  \
  }

#endif // VRD_CORE_SHAPEOPS_SHAPEOPROW_H
