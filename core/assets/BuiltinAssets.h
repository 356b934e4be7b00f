//===- core/assets/BuiltinAssets.h - Content named by "builtin:" URIs -----===//
//
// Geometries and textures the runtime makes itself: primitive meshes, the
// placeholder geometry of a missing asset and four fixed textures, among them
// the placeholder of a missing texture. Each is made once per process (per
// parameter set) on its first request and shared by every later caller;
// nothing is ever removed. The objects handed out must not be changed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ASSETS_BUILTINASSETS_H
#define VRD_CORE_ASSETS_BUILTINASSETS_H

#include <cstdint>
#include <memory>

class GeometryAssetProxyRef;

namespace vrdx {

class Geometry;
class Texture;
class URI;

/// One row of the built-in texture table. The table ends with a row whose
/// name is null.
struct BuiltinTextureInfo {
  const wchar_t* name;
  int32_t width;
  int32_t height;
  /// A vrdx::Texture::PixelFormat value.
  int32_t format;
  /// Packed rows, the bottom row of the picture first; null for a texture
  /// that is generated.
  const uint8_t* pixels;
};

/// The answers for "builtin:" URIs. Every operation is thread-safe.
class BuiltinAssets {
public:
  /// The texture table's row whose name is the URI's whole path (case-
  /// sensitive); null for another scheme or an unknown name.
  static const BuiltinTextureInfo* findBuiltinTexture(const std::shared_ptr<URI>& uri);
  /// The texture of the URI's row, one object per URI text (a query or
  /// fragment makes another object, named by its text). Throws
  /// std::runtime_error "BuiltinAssets::getBuiltinTexture: illegal URI
  /// '<text>'." for a URI without a row.
  static std::shared_ptr<Texture> getBuiltinTexture(const std::shared_ptr<URI>& uri);

  /// "builtin:unknowntexture.png", the same object on every call.
  static std::shared_ptr<URI> getUnknownTextureURI();
  /// "builtin:unknownasset", the same object on every call.
  static std::shared_ptr<URI> getUnknownAssetURI();

  /// Whether the URI names a built-in geometry with valid parameters. Throws
  /// std::invalid_argument "invalid stoull argument" for a parameter without
  /// a number, std::out_of_range for one beyond 64 bits, and
  /// std::out_of_range "builtin geometry '<path>': count out of range" for a
  /// count above the limits below.
  static bool isBuiltinGeometry(const std::shared_ptr<URI>& uri);
  /// The geometry the URI names; the unit cube for any URI that names none.
  /// Never null. Throws what isBuiltinGeometry throws, before anything is
  /// built.
  static std::shared_ptr<Geometry> getBuiltinGeometry(const std::shared_ptr<URI>& uri);

  /// The unit cube (0, 0, 0)-(1, 1, 1) with texture coordinates that every
  /// new shape record starts with: one proxy named "builtin:cube", made on
  /// the first call and kept for the life of the process; each call answers
  /// a holder with one more count of it.
  static GeometryAssetProxyRef createUnitCube();

  /// Upper bound of every count in a geometry name (sides, segments, bands).
  static constexpr uint64_t kMaxCount = 4096;
  /// Upper bound of a sphere's segments times bands.
  static constexpr uint64_t kMaxSphereCells = 1048576;
};

} // namespace vrdx

#endif // VRD_CORE_ASSETS_BUILTINASSETS_H
