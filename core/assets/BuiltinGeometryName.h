//===- core/assets/BuiltinGeometryName.h - Reading built-in geometry names ===//
//
// The path of a "builtin:" URI names a geometry: a fixed name, or a kind with
// counts ("sphere_16_8", "cylinder_12", "disk_xy_6"). Names come from rule
// files written by others, so counts are bounded before anything is built.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ASSETS_BUILTINGEOMETRYNAME_H
#define VRD_CORE_ASSETS_BUILTINGEOMETRYNAME_H

#include <cstdint>
#include <string>

namespace vrdx {

enum class BuiltinGeometryKind {
  None,
  Cube,
  CubeNoTex,
  Sphere,
  Cylinder,
  Cone,
  QuadXY,
  QuadYZ,
  QuadZX,
  DiskXY,
  DiskYZ,
  DiskZX,
  UnknownAsset,
  Donut,
  Point,
};

struct BuiltinGeometryName {
  /// None when the path names no geometry or its counts are invalid (too
  /// small, or text after a number).
  BuiltinGeometryKind kind = BuiltinGeometryKind::None;
  /// Sides of a cylinder, cone or disk; segments of a sphere.
  uint64_t first = 0;
  /// Bands of a sphere.
  uint64_t second = 0;
};

/// Reads a URI path. A count text without a leading number throws
/// std::invalid_argument "invalid stoull argument", one beyond 64 bits
/// std::out_of_range "stoull argument out of range"; a count above
/// BuiltinAssets::kMaxCount, or sphere counts whose product exceeds
/// BuiltinAssets::kMaxSphereCells, throw std::out_of_range "builtin geometry
/// '<path>': count out of range".
BuiltinGeometryName parseBuiltinGeometryName(const std::wstring& path);

} // namespace vrdx

#endif // VRD_CORE_ASSETS_BUILTINGEOMETRYNAME_H
