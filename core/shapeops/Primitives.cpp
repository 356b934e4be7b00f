//===- core/shapeops/Primitives.cpp - The primitive built-ins -------------===//
//
// Each primitive is an insert of a "builtin:" key. Counts are checked
// against the limits of the built-in geometry before a key is made, so an
// impossible count keeps the shape as it was instead of ending in the
// unknown asset.
//
//===----------------------------------------------------------------------===//
#include "core/assets/BuiltinAssets.h"
#include "core/processor/Processor.h"
#include "core/shapeops/FixedText.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include "util/ToIntChecked.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>

namespace ShapeOps {
namespace {

using util::Vector3;

// Scope sizes below this magnitude count as zero when flatPlane looks for the flat axis.
constexpr double kFlat = 1e-4;
// Both limits are widened to int64_t so that they compare directly with the count checkedCount
// converts.
constexpr int64_t kMaxCount = static_cast<int64_t>(vrdx::BuiltinAssets::kMaxCount);
constexpr int64_t kMaxSphereCells = static_cast<int64_t>(vrdx::BuiltinAssets::kMaxSphereCells);

/// The count rounded to the nearest integer (ties to even), or nothing with
/// an error when it lies outside [minimum, maximum]; \p what names it.
std::optional<int64_t> checkedCount(Processor& p, double value, int64_t minimum, int64_t maximum, const wchar_t* what) {
  // Rounding comes before the range test, so 2.5 sides become 2 and are refused by a minimum of 3,
  // while 3.5 become 4 and pass.
  const double rounded = std::nearbyint(value);
  const std::optional<int64_t> count = util::toIntChecked<int64_t>(rounded);
  const std::wstring prefix = std::wstring(L"Illegal number of ") + what + L": ";
  const std::wstring suffix = L"! Keeping original geometry.";
  // Without a converted integer there is nothing for to_wstring to print, so the message shows the
  // rounded double through fixedText.
  if (!count) {
    p.reportError(prefix + fixedText(rounded) + L", must be at most " + std::to_wstring(maximum) + suffix);
    return std::nullopt;
  }
  if (*count < minimum) {
    p.reportError(prefix + std::to_wstring(*count) + L", must be at least " + std::to_wstring(minimum) + suffix);
    return std::nullopt;
  }
  if (*count > maximum) {
    p.reportError(prefix + std::to_wstring(*count) + L", must be at most " + std::to_wstring(maximum) + suffix);
    return std::nullopt;
  }
  return count;
}

// Cones, cylinders and spheres share this minimum of three sides; a refusal has already been
// reported when the result is empty.
std::optional<int64_t> sides(Processor& p, double value) {
  return checkedCount(p, value, 3, kMaxCount, L"sides");
}

/// The plane of a disk or quad by the flat axis of the scope: 0 zx, 1 xy,
/// 2 yz.
enum Plane { ZX, XY, YZ };

// A flat y wins over the other axes, and a scope with no flat axis, or with both x and z flat,
// also falls back to ZX. Sizes (4, 3, 0) give XY, (0, 3, 5) give YZ and (4, 3, 5) give ZX.
Plane flatPlane(const Shape& shape) {
  const auto zero = [](double v) { return std::fabs(v) < kFlat; };
  const Vector3<double>& s = shape.mScopeSize;
  if (zero(s.y))
    return ZX;
  if (!zero(s.x) && zero(s.z))
    return XY;
  if (zero(s.x) && !zero(s.z))
    return YZ;
  return ZX;
}

// The text becomes part of the disk and quad keys, so a changed spelling here changes which
// built-in is asked for.
const wchar_t* planeName(Plane plane) {
  return plane == XY ? L"xy" : plane == YZ ? L"yz" : L"zx";
}

/// The size of a flat primitive of extents (a, b) in \p plane, and its up
/// axis.
Vector3<double> flatSize(Plane plane, double a, double b, int32_t& upAxis) {
  // The zero extent sits on the up axis, and a and b fill the two others in x, y, z order: (2, 5)
  // in YZ becomes (0, 2, 5) with up axis 0.
  switch (plane) {
  case XY: upAxis = 2; return Vector3<double>(a, b, 0.0);
  case YZ: upAxis = 0; return Vector3<double>(0.0, a, b);
  default: upAxis = 1; return Vector3<double>(a, 0.0, b);
  }
}

Plane currentPlane(Processor& p) {
  return flatPlane(*p.mShapeStack.top(true));
}

/// The plain insert of a built-in key: fitted, or with \p size kept.
void insertBuiltin(Processor& p, const std::wstring& key, const Vector3<double>* size, int32_t upAxis) {
  // The size goes to insert as given; unlike insertPrimitive, this path neither measures the
  // asset's box nor moves the scope.
  GeometryAssetProxyRef proxy = p.insertGeometryAsset(key, nullptr, true);
  p.insert(key, std::move(proxy), size, true, upAxis, nullptr);
}

/// A cone or cylinder of \p n sides under key \p prefix + sides: fitted,
/// or with \p radius and \p height when \p sized.
void sidedPrimitive(Processor& p, const wchar_t* prefix, double n, bool sized, double radius = 0.0,
                    double height = 0.0) {
  const auto count = sides(p, n);
  if (!count)
    return;
  // The radius is doubled because a size spans the full width: radius 2 and height 5 give (4, 5,
  // 4). When the primitive is not sized, this value is left unused.
  const Vector3<double> size(2.0 * radius, height, 2.0 * radius);
  insertPrimitive(p, prefix + std::to_wstring(*count), sized ? &size : nullptr, sized, 1);
}

void cube(Processor& p, double width, double height, double depth) {
  const Vector3<double> size(width, height, depth);
  insertBuiltin(p, L"builtin:cube", &size, 1);
}

// Joins plane and vertex count, as in "builtin:disk_xy_16"; the count must have been checked
// before.
std::wstring diskKey(Plane plane, int64_t vertices) {
  return std::wstring(L"builtin:disk_") + planeName(plane) + L"_" + std::to_wstring(vertices);
}
// The fixed count of 16 is not user input and so skips checkedCount.
void disk(Processor& p) {
  insertBuiltin(p, diskKey(currentPlane(p), 16), nullptr, 1);
}
void disk(Processor& p, double n) {
  if (const auto count = checkedCount(p, n, 3, kMaxCount, L"vertices"))
    insertPrimitive(p, diskKey(currentPlane(p), *count), nullptr, false, 1);
}
void disk(Processor& p, double n, double radius) {
  if (const auto count = checkedCount(p, n, 3, kMaxCount, L"vertices")) {
    // The plane is read once and used for both key and size, so the disk that is named and the
    // extents it gets lie in the same plane.
    const Plane plane = currentPlane(p);
    int32_t upAxis = 1;
    const Vector3<double> size = flatSize(plane, 2.0 * radius, 2.0 * radius, upAxis);
    insertPrimitive(p, diskKey(plane, *count), &size, true, upAxis);
  }
}

std::wstring quadKey(Plane plane) {
  return std::wstring(L"builtin:quad_") + planeName(plane);
}
void quad(Processor& p) {
  insertBuiltin(p, quadKey(currentPlane(p)), nullptr, 1);
}
// Width and length follow the axis order of flatSize: in the XY plane they are x and y, in ZX they
// are x and z.
void quad(Processor& p, double width, double length) {
  const Plane plane = currentPlane(p);
  int32_t upAxis = 1;
  const Vector3<double> size = flatSize(plane, width, length, upAxis);
  insertBuiltin(p, quadKey(plane), &size, upAxis);
}

std::optional<std::wstring> sphereKey(Processor& p, double n, double m) {
  // The sides are checked first because the limit on divisions depends on them; with at least 3
  // sides the division below cannot be by zero.
  const auto count = sides(p, n);
  if (!count)
    return std::nullopt;
  // The built-in geometry refuses more cells than kMaxSphereCells.
  const int64_t maximum = std::min(kMaxCount, kMaxSphereCells / *count);
  // More sides leave room for fewer divisions: were the cell limit 1000, 30 sides would allow at
  // most 33. If the quotient drops below 2, no number of divisions passes.
  const auto divisions = checkedCount(p, m, 2, maximum, L"divisions");
  if (!divisions)
    return std::nullopt;
  return L"builtin:sphere_" + std::to_wstring(*count) + L"_" + std::to_wstring(*divisions);
}
void sphere(Processor& p, double n, double m) {
  if (const auto key = sphereKey(p, n, m))
    insertPrimitive(p, *key, nullptr, false, 1);
}
void sphere(Processor& p, double n, double m, double radius) {
  if (const auto key = sphereKey(p, n, m)) {
    // The diameter is used on the three axes, so the requested size is that of the full ball.
    const Vector3<double> size(2.0 * radius, 2.0 * radius, 2.0 * radius);
    insertPrimitive(p, *key, &size, true, 1);
  }
}

// One name may have several rows, told apart by their signature; the indices given to a.f must
// follow the argument positions in that signature.
const ShapeOpRow kPrimitiveRows[] = {
    VRD_SHAPE_OP_ROW("primitiveCone", "", insertBuiltin(p, L"builtin:cone_16", nullptr, 1)),
    VRD_SHAPE_OP_ROW("primitiveCone", "float", sidedPrimitive(p, L"builtin:cone_", a.f(0), false)),
    VRD_SHAPE_OP_ROW("primitiveCone", "float,float,float",
                     sidedPrimitive(p, L"builtin:cone_", a.f(0), true, a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("primitiveCube", "", insertBuiltin(p, L"builtin:cube", nullptr, 1)),
    VRD_SHAPE_OP_ROW("primitiveCube", "float,float,float", cube(p, a.f(0), a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("primitiveCylinder", "", insertBuiltin(p, L"builtin:cylinder_16", nullptr, 1)),
    VRD_SHAPE_OP_ROW("primitiveCylinder", "float", sidedPrimitive(p, L"builtin:cylinder_", a.f(0), false)),
    VRD_SHAPE_OP_ROW("primitiveCylinder", "float,float,float",
                     sidedPrimitive(p, L"builtin:cylinder_", a.f(0), true, a.f(1), a.f(2))),
    VRD_SHAPE_OP_ROW("primitiveDisk", "", disk(p)),
    VRD_SHAPE_OP_ROW("primitiveDisk", "float", disk(p, a.f(0))),
    VRD_SHAPE_OP_ROW("primitiveDisk", "float,float", disk(p, a.f(0), a.f(1))),
    VRD_SHAPE_OP_ROW("primitiveQuad", "", quad(p)),
    VRD_SHAPE_OP_ROW("primitiveQuad", "float,float", quad(p, a.f(0), a.f(1))),
    VRD_SHAPE_OP_ROW("primitiveSphere", "", insertBuiltin(p, L"builtin:sphere_16_16", nullptr, 1)),
    VRD_SHAPE_OP_ROW("primitiveSphere", "float,float", sphere(p, a.f(0), a.f(1))),
    VRD_SHAPE_OP_ROW("primitiveSphere", "float,float,float", sphere(p, a.f(0), a.f(1), a.f(2))),
};

} // namespace

// Keeps a requested size relative to the asset's own box, since a polygon with few corners need
// not fill the circle around it. The requested size is scaled by the box extents across the up
// axis, and the scope is moved to the box's middle before the insert.
int insertPrimitive(Processor& processor, const std::wstring& key, const Vector3<double>* size, bool keepSize,
                    int32_t upAxis) {
  GeometryAssetProxyRef proxy = processor.insertGeometryAsset(key, nullptr, true);
  if (!keepSize || size == nullptr)
    return processor.insert(key, std::move(proxy), nullptr, true, upAxis, nullptr);
  // The box holds the minima at 0 to 2 and the maxima at 3 to 5. It must be read before the proxy
  // is moved into insert.
  const util::BoundingBox box = proxy->getBoundingBox();
  Vector3<double> extent(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  Vector3<double> centre;
  for (int k = 0; k < 3; ++k) {
    // Along the up axis the factor is 1 and the shift 0, so a height reaches insert exactly as
    // requested.
    if (k == upAxis)
      extent[k] = 1.0;
    centre[k] = k == upAxis ? 0.0 : box[k] + 0.5 * extent[k];
  }
  Shape& shape = *processor.mShapeStack.top(true);
  // With a box from -0.5 to 0.4 in x and a requested 4, the centre is -0.05 and the extent 0.9:
  // the scope moves by -0.2 and gets a width of 3.6.
  shape.translateScopeLocal(Vector3<double>(centre.x * size->x, centre.y * size->y, centre.z * size->z));
  const Vector3<double> kept(size->x * extent.x, size->y * extent.y, size->z * extent.z);
  return processor.insert(key, std::move(proxy), &kept, true, upAxis, nullptr);
}

// Until this has run, the rows of the table are not registered.
void installPrimitiveRows() {
  installRowTable(kPrimitiveRows, std::size(kPrimitiveRows));
}

} // namespace ShapeOps
