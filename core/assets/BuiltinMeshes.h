//===- core/assets/BuiltinMeshes.h - Meshes of the built-in geometries ----===//
#ifndef VRD_CORE_ASSETS_BUILTINMESHES_H
#define VRD_CORE_ASSETS_BUILTINMESHES_H

#include "core/assets/BuiltinGeometryName.h"
#include "util/Mesh.h"

#include <memory>
#include <string>

namespace vrdx {

/// The mesh name of a fixed geometry: the UTF-8 text of its "builtin:" URI
/// ("builtin:cube", "builtin:quad_xy"). Empty for a counted kind and None.
std::string fixedGeometryMeshName(BuiltinGeometryKind kind);

/// A new mesh of the named geometry, called \p meshName; the donut carries
/// the process-wide donut name, which this sets to "builtin:donut" first. The placeholder asks BuiltinAssets for its
/// texture. Throws std::invalid_argument for BuiltinGeometryKind::None.
std::unique_ptr<util::Mesh> makeBuiltinMesh(const BuiltinGeometryName& name, const std::string& meshName);

} // namespace vrdx

#endif // VRD_CORE_ASSETS_BUILTINMESHES_H
