//===- core/shapeops/TextureCoordinates.cpp - Projections and uv-set edits ===//
//
// setupProjection and setupUV store a planar projection per uv set on the
// current shape, fixed in object (or world) space from then on; projectUV
// and bakeUV lay it onto the geometry; tileUV, the affine edits, deleteUV,
// copyUV and normalizeUV change uv sets of the shape's own copy of the
// geometry.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/FixedText.h"
#include "core/shapeops/ShapeOpRow.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include "util/GeometryUtils.h"
#include "util/triangulation/UVUnwarper.h"

#include <cfloat>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace ShapeOps {

namespace {

using Vec = util::Vector3<double>;

/// Values of the rule language's UvNormalizeMode and UvNormalizeType.
enum UvNormalizeMode : int32_t { MODE_U = 0, MODE_UV = 1, MODE_UV_UNIFORM = 2, MODE_V = 3 };
enum UvNormalizeType : int32_t { COLLECTIVE_ALL_FACES = 0 };
/// Types of util::Mesh::normalizeUVs.
enum NormalizeKernel : int32_t { KERNEL_UV = 0, KERNEL_UNIFORM = 1, KERNEL_U = 2, KERNEL_V = 3 };

/// Sizes (and tile sizes) below this have no length.
constexpr double kNoSize = 1e-8;
/// Below this a given size or offset value counts as none.
constexpr double kNoValue = 1e-25;
/// Offsets and world origins are reduced modulo this many tiles.
constexpr double kReducedTiles = 1000.0;

/// The uv set a float names (rounded ties to even) into \p set; a value
/// outside 0 to 9 warns as \p operation and answers false.
bool uvSetIndex(Processor& processor, const wchar_t* operation, double value, uint32_t& set) {
  const double rounded = std::nearbyint(value);
  if (rounded >= 0.0 && rounded <= 9.0) {
    set = static_cast<uint32_t>(rounded);
    return true;
  }
  processor.reportWarning(std::wstring(operation) + L": invalid uvset index " + fixedText(rounded) +
                          L", ignoring operation");
  return false;
}

Shape& markedShape(Processor& processor) {
  return *processor.mShapeStack.top(true);
}

/// Per PrjAxesSelector value modulo 6 (xy, xz, yx, yz, zx, zy): the u and v
/// axes and the mapping (a_u, a_v, a_w) of a point (x, y, z) as signed axes.
struct AxisMapping {
  int mU, mV, mW;
  double mWSign;
};
constexpr AxisMapping kAxisMappings[6] = {{0, 1, 2, 1.0}, {0, 2, 1, 1.0}, {1, 0, 2, -1.0},
                                          {1, 2, 0, 1.0}, {2, 0, 1, 1.0}, {2, 1, 0, -1.0}};

double clampSize(double s) {
  if (s >= 0.0 && s < kNoSize)
    return kNoSize;
  if (s < 0.0 && s > -kNoSize)
    return -kNoSize;
  return s;
}

/// The offset \p value of \p kind along an axis of scope size \p scopeSize
/// whose tile size came out as \p size from the given \p sizeValue of kind
/// \p sizeKind.
double offsetValue(int32_t kind, double value, double scopeSize, int32_t sizeKind, double sizeValue, double size) {
  if (kind == REL)
    return value * scopeSize;
  if (kind == FLT && sizeKind == FLT && std::fabs(sizeValue) > kNoValue)
    return value * size / sizeValue;
  return value;
}

struct ProjectionSetup {
  double mUSetValue;
  int32_t mAxes;
  int32_t mUKind;
  double mUValue;
  int32_t mVKind;
  double mVValue;
  int32_t mUOffsetKind;
  double mUOffset;
  int32_t mVOffsetKind;
  double mVOffset;
  double mWFactor;
};

void setupProjection(Processor& processor, const ProjectionSetup& setup) {
  Shape& shape = markedShape(processor);
  uint32_t set = 0;
  if (!uvSetIndex(processor, L"setupUV", setup.mUSetValue, set))
    return;
  if (setup.mAxes < 0 || setup.mAxes > 11)
    return;
  const bool world = setup.mAxes >= 6;
  const AxisMapping& axes = kAxisMappings[setup.mAxes % 6];
  const double uScope = shape.mScopeSize[axes.mU], vScope = shape.mScopeSize[axes.mV];
  double su = scaleValue(setup.mUKind, setup.mUValue, uScope);
  double sv = scaleValue(setup.mVKind, setup.mVValue, vScope);
  const double ou = offsetValue(setup.mUOffsetKind, setup.mUOffset, uScope, setup.mUKind, setup.mUValue, su);
  const double ov = offsetValue(setup.mVOffsetKind, setup.mVOffset, vScope, setup.mVKind, setup.mVValue, sv);
  su = clampSize(su);
  sv = clampSize(sv);

  util::Matrix<double> scale;
  scale.at(0, 0) = 1.0 / su;
  scale.at(1, 1) = 1.0 / sv;
  scale.at(2, 2) = setup.mWFactor / su;
  util::Matrix<double> shift;
  shift.at(0, 3) = -std::fmod(ou, kReducedTiles * su);
  shift.at(1, 3) = -std::fmod(ov, kReducedTiles * sv);
  util::Matrix<double> mapping;
  for (int j = 0; j < 3; ++j)
    mapping.at(0, j) = mapping.at(1, j) = mapping.at(2, j) = 0.0;
  mapping.at(0, axes.mU) = 1.0;
  mapping.at(1, axes.mV) = 1.0;
  mapping.at(2, axes.mW) = axes.mWSign;

  util::Matrix<double> frame;
  if (world) {
    const DerivationContext& context = *processor.mDerivationContext;
    double origin[3] = {context.mOriginPosition[0], context.mOriginPosition[1], context.mOriginPosition[2]};
    origin[axes.mU] = std::fmod(origin[axes.mU], kReducedTiles * su);
    origin[axes.mV] = std::fmod(origin[axes.mV], kReducedTiles * sv);
    util::translateMatrix4(frame, Vec(origin[0], origin[1], origin[2]));
    util::rotateMatrix4XYZ(
        frame, Vec(context.mOriginOrientation[0], context.mOriginOrientation[1], context.mOriginOrientation[2]));
  } else {
    util::Matrix<double> scopeToObject;
    util::multiplyMatrix4(scopeToObject, shape.getPivotMatrix(), shape.getScopeMatrix());
    frame = util::invertMatrix4(scopeToObject);
  }
  util::Matrix<double> projection;
  util::multiplyMatrix4(projection, scale, shift);
  util::multiplyMatrix4InPlace(projection, mapping);
  util::multiplyMatrix4InPlace(projection, frame);
  shape.setProjectionMatrix(set, projection);
}

void setupUV(Processor& processor, double set, double su, double sv, double w) {
  setupProjection(processor, {set, 0, ABS, su, ABS, sv, ABS, 0.0, ABS, 0.0, w});
}

void projectUV(Processor& processor, double value) {
  Shape& shape = markedShape(processor);
  if (shape.isGeometryEmpty())
    return;
  uint32_t set = 0;
  if (uvSetIndex(processor, L"projectUV", value, set))
    shape.applyProjection(set);
}

/// The factor that makes one tile of \p size (of \p kind) along a uv axis;
/// ABS and FLT sizes are scope units: the surface length that \p shape's
/// coordinates of \p set span along \p axis.
double tileFactor(int32_t kind, double size, const Shape& shape, uint32_t set, int axis) {
  switch (kind) {
  case ABS:
  case FLT: {
    const util::UVUnwarper unwarper(*shape.mGeometry, shape.mScopeSize, set, axis);
    if (!unwarper.hasRanges())
      return 1.0;
    const double spanned = unwarper.unwarpedEnd() - unwarper.unwarpedStart();
    if (kind == ABS)
      return spanned / size;
    const double tiles = std::rint(spanned / size);
    return tiles == 0.0 ? 1.0 : tiles;
  }
  case REL: return 1.0 / size;
  default: return 0.0;
  }
}

void tileUV(Processor& processor, double value, int32_t uKind, double uSize, int32_t vKind, double vSize) {
  const bool hasU = !(std::fabs(uSize) < kNoSize), hasV = !(std::fabs(vSize) < kNoSize);
  if (!hasU && !hasV)
    return;
  Shape& shape = markedShape(processor);
  if (shape.isGeometryEmpty())
    return;
  uint32_t set = 0;
  if (!uvSetIndex(processor, L"tileUV", value, set))
    return;
  double min = 0.0, max = 0.0;
  GeometryAssetProxy::getUVRange(*shape.mGeometry, set, 0, &min, &max);
  if (min > max) {
    processor.reportWarning(L"tileUV: uvset " + std::to_wstring(set) + L" empty, ignoring operation.");
    return;
  }
  // The factors first: a failing measure then leaves the coordinates alone.
  const double uFactor = hasU ? tileFactor(uKind, uSize, shape, set, 0) : 1.0;
  const double vFactor = hasV ? tileFactor(vKind, vSize, shape, set, 1) : 1.0;
  const int32_t mode = !hasU ? KERNEL_V : !hasV ? KERNEL_U : KERNEL_UV;
  std::wstring errors;
  if (!shape.normalizeUVs(set, mode, true, errors)) {
    processor.reportError(L"tileUV failed (normalize): " + errors);
    return;
  }
  shape.scaleUVs(set, uFactor, vFactor);
}

void translateUV(Processor& processor, const wchar_t* operation, double value, double du, double dv) {
  Shape& shape = markedShape(processor);
  uint32_t set = 0;
  if (uvSetIndex(processor, operation, value, set))
    shape.translateUVs(set, du, dv);
}

void scaleUV(Processor& processor, double value, double su, double sv) {
  Shape& shape = markedShape(processor);
  uint32_t set = 0;
  if (uvSetIndex(processor, L"scaleUV", value, set))
    shape.scaleUVs(set, su, sv);
}

void rotateUV(Processor& processor, double value, double degrees) {
  Shape& shape = markedShape(processor);
  uint32_t set = 0;
  if (!uvSetIndex(processor, L"rotateUV", value, set))
    return;
  double s = 0.0, c = 1.0;
  util::sinCosDeg(degrees, s, c);
  GeometryAssetProxy::detach(shape.mGeometry);
  for (util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (mesh != nullptr)
      for (util::Vector2<double>& uv : mesh->mUVSets[set])
        uv = util::Vector2<double>(c * uv.x - s * uv.y, s * uv.x + c * uv.y);
}

void deleteUV(Processor& processor, double value) {
  Shape& shape = markedShape(processor);
  uint32_t set = 0;
  if (!uvSetIndex(processor, L"deleteUV", value, set))
    return;
  GeometryAssetProxy::detach(shape.mGeometry);
  shape.mGeometry->deleteUVSet(set);
}

void copyUV(Processor& processor, double fromValue, double toValue) {
  Shape& shape = markedShape(processor);
  uint32_t from = 0, to = 0;
  if (!uvSetIndex(processor, L"copyUV", fromValue, from) || !uvSetIndex(processor, L"copyUV", toValue, to) ||
      from == to)
    return;
  GeometryAssetProxy::detach(shape.mGeometry);
  shape.mGeometry->copyUVSet(from, to);
}

void normalizeUV(Processor& processor, double value, int32_t mode, int32_t type) {
  uint32_t set = 0;
  if (!uvSetIndex(processor, L"normalizeUV", value, set))
    return;
  Shape& shape = markedShape(processor);
  const int32_t kernel = mode == MODE_U            ? KERNEL_U
                         : mode == MODE_V          ? KERNEL_V
                         : mode == MODE_UV_UNIFORM ? KERNEL_UNIFORM
                                                   : KERNEL_UV;
  std::wstring errors;
  if (!shape.normalizeUVs(set, kernel, type == COLLECTIVE_ALL_FACES, errors))
    processor.reportWarning(L"normalizeUV failed: " + errors);
}

const ShapeOpRow kTextureCoordinateRows[] = {
    VRD_SHAPE_OP_ROW("setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float",
                     setupProjection(p, {a.f(0), a.i(1), a.i(2), a.f(3), a.i(4), a.f(5), ABS, 0.0, ABS, 0.0, 0.0})),
    VRD_SHAPE_OP_ROW("setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,float",
                     setupProjection(p, {a.f(0), a.i(1), a.i(2), a.f(3), a.i(4), a.f(5), ABS, 0.0, ABS, 0.0, a.f(6)})),
    VRD_SHAPE_OP_ROW(
        "setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,Scale,float,Scale,float",
        setupProjection(p, {a.f(0), a.i(1), a.i(2), a.f(3), a.i(4), a.f(5), a.i(6), a.f(7), a.i(8), a.f(9), 0.0})),
    VRD_SHAPE_OP_ROW(
        "setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,Scale,float,Scale,float,float",
        setupProjection(p, {a.f(0), a.i(1), a.i(2), a.f(3), a.i(4), a.f(5), a.i(6), a.f(7), a.i(8), a.f(9), a.f(10)})),
    VRD_SHAPE_OP_ROW("setupUV", "float,float,float", setupUV(p, a.f(0), a.f(1), a.f(2), 1.0)),
    VRD_SHAPE_OP_ROW("setupUV", "float,float,float,float", setupUV(p, a.f(0), a.f(1), a.f(2), a.f(3))),
    VRD_SHAPE_OP_ROW("projectUV", "float", projectUV(p, a.f(0))),
    VRD_SHAPE_OP_ROW("bakeUV", "float", projectUV(p, a.f(0))),
    VRD_SHAPE_OP_ROW("tileUV", "float,Scale,float,Scale,float", tileUV(p, a.f(0), a.i(1), a.f(2), a.i(3), a.f(4))),
    VRD_SHAPE_OP_ROW("offsetUV", "float,float,float", translateUV(p, L"offsetUV", a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("translateUV", "float,float,float", translateUV(p, L"translateUV", a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("scaleUV", "float,float,float", scaleUV(p, a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("rotateUV", "float,float", rotateUV(p, a.f(0), a.f(1))),
    VRD_SHAPE_OP_ROW("deleteUV", "float", deleteUV(p, a.f(0))),
    VRD_SHAPE_OP_ROW("copyUV", "float,float", copyUV(p, a.f(0), a.f(1))),
    VRD_SHAPE_OP_ROW("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", normalizeUV(p, a.f(0), a.i(1), a.i(2))),
};

} // namespace

void installTextureCoordinateRows() {
  installRowTable(kTextureCoordinateRows, std::size(kTextureCoordinateRows));
}

} // namespace ShapeOps
