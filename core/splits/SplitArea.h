//===- core/splits/SplitArea.h - cutting planar geometry into areas -------===//
#ifndef VRD_CORE_SPLITS_SPLITAREA_H
#define VRD_CORE_SPLITS_SPLITAREA_H

#include "core/splits/SplitPieces.h"

#include "util/Matrix.h"
#include "util/poly2d/Polygon.h"

#include <string>

class Processor;
class Shape;

namespace splits {

/// Cuts the current shape's planar geometry with lines perpendicular to
/// scope axis \p axis (projected into its plane) into parts of the areas
/// of \p pattern, each leaf size being an area, and runs each part's
/// successor on a child holding it. With \p adjust a child's scope fits its
/// part; without, the children tile the parent's scope along the axis.
/// Problems are warnings; the current shape is never changed.
void splitArea(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern);
void splitArea(Processor& processor, int axis, bool adjust, GC::SSplitNode& pattern, const ChildDeriver& derive);

/// The faces of \p shape's geometry in scope coordinates, rotated so that
/// the split axis runs along 2D coordinate \p direction, as one polygon
/// per outer face (with its holes). With two or more faces and
/// \p shrink > 0 every face is first inset by shrink times the largest
/// coordinate. \p planeFrame takes the polygons' 3D column back to scope
/// coordinates. False with \p error set when the input cannot be split.
bool prepareAreaSplitInput(const Shape& shape, int axis, util::poly2d::MultiPolygon& out,
                           util::Vector2<double>& direction, util::Matrix<double>& planeFrame, std::wstring& error,
                           double shrink);

/// False, with \p error set, when a ring is wrongly oriented, has a
/// zero-length edge or crosses itself, when holes overlap or leave their
/// outer ring, or when polygons overlap other than inside a hole.
bool validateAreaSplitInput(const util::poly2d::MultiPolygon& input, std::wstring& error);

/// The polygons' columns: 3D positions and vertex normals in the plane
/// frame, and uv set m in column kAreaSplitFirstUVColumn + m.
constexpr uint32_t kAreaSplitPositionColumn = 30000;
constexpr uint32_t kAreaSplitNormalColumn = 30001;
constexpr uint32_t kAreaSplitFirstUVColumn = 30002;

} // namespace splits

#endif // VRD_CORE_SPLITS_SPLITAREA_H
