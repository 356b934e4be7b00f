//===- core/databackend/BuiltinContent.h - "builtin:" answers -------------===//
#ifndef VRD_CORE_DATABACKEND_BUILTINCONTENT_H
#define VRD_CORE_DATABACKEND_BUILTINCONTENT_H

#include <memory>

namespace vrdx {

class Geometry;
class Texture;
class URI;

namespace DataBackend {

/// The built-in geometry the URI names; null when the built-in assets have
/// none of that name.
std::shared_ptr<Geometry> findBuiltinGeometry(const std::shared_ptr<URI>& uri);

/// The built-in texture the URI names; null when the built-in texture table
/// has no such row.
std::shared_ptr<Texture> findBuiltinTexture(const std::shared_ptr<URI>& uri);

} // namespace DataBackend
} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_BUILTINCONTENT_H
