//===- vrdx/ShapeUtils.h - World transforms and rule texts of shapes ------===//
//
// Free functions over the shape views and materials the core hands to
// encoders. They read the core's own objects directly: a vrdx::Shape or
// vrdx::Material implemented elsewhere is refused with std::invalid_argument.
// Matrices are 16 doubles in column-major order (element 4·c + r is row r of
// column c, the translation in 12, 13 and 14); a product A·B applies B first.
//
//===----------------------------------------------------------------------===//
#ifndef VRDX_SHAPEUTILS_H
#define VRDX_SHAPEUTILS_H

#include "vrd/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Material;
class Shape;

namespace ShapeUtils {

/// The transform from the coordinates of the shape's geometry to world
/// coordinates: initial-shape origin, pivot, scope, then the geometry's own
/// placement in its scope.
VRD_API void getGeometryToWorldTrafo(const Shape& shape, std::vector<double>& trafo);
/// The transform from the shape's pivot to world coordinates.
VRD_API void getPivotToWorldTrafo(const Shape& shape, std::vector<double>& trafo);
/// The transform from the initial shape's object coordinates to world
/// coordinates.
VRD_API void getObjectToWorldTrafo(const Shape& shape, std::vector<double>& trafo);
/// result = the point mapped by \p matrix, without perspective division.
/// Throws std::invalid_argument when the matrix holds fewer than 15 values.
VRD_API void transformPoint(const std::vector<double>& matrix, const double point[3], double result[3]);
/// The world box of the shape's geometry: minimum x, y, z, maximum x, y, z.
/// Without vertices every minimum is +DBL_MAX and every maximum -DBL_MAX;
/// each mesh without vertices is logged as a warning and skipped.
VRD_API void getBoundingBoxWorld(const Shape& shape, std::vector<double>& boundingBox);
/// A new material: the values \p first sets itself over \p second's own
/// values, on \p second's defaults.
VRD_API std::shared_ptr<Material> combineMaterials(const Material& first, const Material& second);

// Texts naming the rule that created the shape; empty strings for a shape
// without one.

/// The rule name with its style, "$" after the style shown as "."
/// ("Style$lib.Facade").
VRD_API std::wstring getStyledRuleName(const Shape& shape);
/// The rule name without its style ("lib.Facade").
VRD_API std::wstring getRuleName(const Shape& shape);
/// One letter per rule parameter in parentheses: b, f, s, and B, F, S for
/// the arrays ("(fS)").
VRD_API std::wstring getRuleParameters(const Shape& shape);
/// getStyledRuleName followed by getRuleParameters.
VRD_API std::wstring getStyledRuleSignature(const Shape& shape);
/// The arguments the rule was called with ("(3, true, x, [])").
VRD_API std::wstring getRuleArguments(const Shape& shape);

} // namespace ShapeUtils
} // namespace vrdx

#endif // VRDX_SHAPEUTILS_H
