//===- core/shapeviews/ShapeUtils.cpp - World transforms and rule texts ---===//
#include "vrdx/ShapeUtils.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/RuleNames.h"
#include "core/materials/MaterialImpl.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeImpl.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include "vrdx/LogFwd.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vrdx {
namespace ShapeUtils {

namespace {

// The functions read the core's internals, so a plug-in's own implementation
// of the interfaces must not get further than here.
const ShapeImpl& coreShape(const Shape& shape) {
  const auto* impl = dynamic_cast<const ShapeImpl*>(&shape);
  if (impl == nullptr)
    throw std::invalid_argument("ShapeUtils: shape not made by the core");
  return *impl;
}

const MaterialImpl& coreMaterial(const Material& material) {
  const auto* impl = dynamic_cast<const MaterialImpl*>(&material);
  if (impl == nullptr)
    throw std::invalid_argument("ShapeUtils: material not made by the core");
  return *impl;
}

/// T(origin position) of the view's initial shape, as a new matrix.
util::Matrix<double> originTranslation(const DerivationContext& context) {
  util::Matrix<double> m;
  util::translateMatrix4XYZ(m, context.mOriginPosition[0], context.mOriginPosition[1], context.mOriginPosition[2]);
  return m;
}

// Builds the matrix from the outermost frame inwards: origin, pivot, scope, then the geometry
// inside its scope. Translations and rotations do not commute, so swapping two steps gives a
// different placement.
util::Matrix<double> geometryToWorld(const ShapeImpl& view) {
  const DerivationContext& context = *view.getDerivationContext();
  const ::Shape& record = *view.getRecord();
  util::Matrix<double> m = originTranslation(context);
  util::rotateMatrix4XYZ(m, util::Vector3<double>(context.mOriginOrientation[0], context.mOriginOrientation[1],
                                                  context.mOriginOrientation[2]));
  util::translateMatrix4(m, record.mPivotPosition);
  util::rotateMatrix4XYZ(m, record.mPivotOrientation);
  util::translateMatrix4(m, record.mScopePosition);
  util::rotateMatrix4XYZ(m, record.mScopeRotation);
  // The last factor depends on the record's current scope size, so it is computed per view and
  // cannot be shared between shapes of one geometry.
  return util::multiplyMatrix4InPlace(m, record.mGeometry->computeScopeTransform(record.mScopeSize));
}

void store(const util::Matrix<double>& m, std::vector<double>& out) {
  // Replaces the caller's content whatever its length; the result has exactly 16 values.
  out.assign(m.data(), m.data() + 16);
}

} // namespace

void getGeometryToWorldTrafo(const Shape& shape, std::vector<double>& trafo) {
  store(geometryToWorld(coreShape(shape)), trafo);
}

// Stops at the pivot: the scope's position, rotation and size play no part. Unlike the geometry
// matrix, it takes the context's ready pivot transform where that one rotates by the origin
// orientation.
void getPivotToWorldTrafo(const Shape& shape, std::vector<double>& trafo) {
  const ShapeImpl& view = coreShape(shape);
  const DerivationContext& context = *view.getDerivationContext();
  util::Matrix<double> m = originTranslation(context);
  util::multiplyMatrix4InPlace(m, context.mPivotTransform);
  util::translateMatrix4(m, view.getRecord()->mPivotPosition);
  util::rotateMatrix4XYZ(m, view.getRecord()->mPivotOrientation);
  store(m, trafo);
}

// Reads nothing from the shape's record, so all views over the same derivation context get the
// same matrix.
void getObjectToWorldTrafo(const Shape& shape, std::vector<double>& trafo) {
  const DerivationContext& context = *coreShape(shape).getDerivationContext();
  util::Matrix<double> m = originTranslation(context);
  store(util::multiplyMatrix4InPlace(m, context.mPivotTransform), trafo);
}

// The matrix is stored column by column, with the translation in elements 12 to 14. An identity
// matrix whose element 12 is 5 takes the point (1, 2, 3) to (6, 2, 3).
void transformPoint(const std::vector<double>& matrix, const double point[3], double result[3]) {
  // Elements up to 14 are read; 15 is never needed for a point.
  if (matrix.size() < 15)
    throw std::invalid_argument("transformPoint: matrix needs 16 values");
  const double* m = matrix.data();
  // The coordinates are copied before the first write, so result may be the same array as point.
  const double x = point[0], y = point[1], z = point[2];
  result[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
  result[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
  result[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// The box is laid out as three minima followed by three maxima. When no mesh has a vertex, the
// start values remain and each minimum is greater than its maximum, which is how a caller can tell
// an empty box.
void getBoundingBoxWorld(const Shape& shape, std::vector<double>& boundingBox) {
  const ShapeImpl& view = coreShape(shape);
  constexpr double kMax = std::numeric_limits<double>::max();
  boundingBox.assign({kMax, kMax, kMax, -kMax, -kMax, -kMax});
  // The same matrix serves all meshes of the shape, so it is computed once, ahead of the loops.
  const util::Matrix<double> m = geometryToWorld(view);
  for (const util::Mesh* mesh : view.getRecord()->mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    if (mesh->mVertexCoords.empty()) {
      LogFwd<1, vrd::LOG_WARNING, LogFormatter>(
          "ShapeUtils::getBoundingBoxWorld() : mesh with no vertices encountered, ignoring.");
      continue;
    }
    util::Vector3<double> world;
    for (const util::Vector3<double>& vertex : mesh->mVertexCoords) {
      // Every vertex is transformed, not just the corners of a local box, so the result stays
      // tight when the shape is rotated.
      m.transformPoint(world, vertex);
      const double coords[3] = {world.x, world.y, world.z};
      for (size_t axis = 0; axis < 3; ++axis) {
        // Both bounds are updated for each vertex, as the first one has to replace both start
        // values. World x values 2 and -1 leave a minimum of -1 and a maximum of 2.
        boundingBox[axis] = std::min(boundingBox[axis], coords[axis]);
        boundingBox[axis + 3] = std::max(boundingBox[axis + 3], coords[axis]);
      }
    }
  }
}

// Values set in the first material win over those of the second. The arguments swap places in the
// call below, where the base comes first. Both inputs stay unchanged and the result is a new
// material.
std::shared_ptr<Material> combineMaterials(const Material& first, const Material& second) {
  const util::Material& overrides = coreMaterial(first).getMaterial();
  const util::Material& base = coreMaterial(second).getMaterial();
  return std::make_shared<MaterialImpl>(util::Material::withOverrides(base, overrides.getValues()));
}

std::wstring getStyledRuleName(const Shape& shape) {
  return formatRuleNameStyled(*coreShape(shape).getRecord());
}

std::wstring getRuleName(const Shape& shape) {
  return formatRuleName(*coreShape(shape).getRecord());
}

std::wstring getRuleParameters(const Shape& shape) {
  return formatRuleParameters(*coreShape(shape).getRecord());
}

// Joins the two texts as they are, without adding a separator.
std::wstring getStyledRuleSignature(const Shape& shape) {
  const ::Shape& record = *coreShape(shape).getRecord();
  return formatRuleNameStyled(record) + formatRuleParameters(record);
}

std::wstring getRuleArguments(const Shape& shape) {
  const ::Shape& record = *coreShape(shape).getRecord();
  // A record without a rule gives an empty text; the check must come first because the rule is
  // dereferenced for its element kinds and its static flag.
  if (record.mRule == nullptr)
    return std::wstring();
  // The stored arguments leave out the object a non-static rule runs on.
  return record.mStoredArguments.formatArguments(record.mRule->mArrayElementKinds, record.mRule->mIsStatic ? 0 : 1);
}

} // namespace ShapeUtils
} // namespace vrdx
