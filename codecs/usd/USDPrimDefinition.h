//===- codecs/usd/USDPrimDefinition.h - Prims defined below a known parent ===//
//
// The stage defines a prim by walking its path from the root, comparing
// every sibling's name on the way. A layer root holds one child per initial
// shape and "/generated" one per initial shape of a run: walking past them
// for every prim written below makes a run quadratic in its initial shapes.
// The encoder instead defines children of the prim it already holds, and a
// child whose name the run made unique (initial shapes, shapes) is appended
// without looking at its siblings at all.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDPRIMDEFINITION_H
#define VRD_CODECS_USD_USDPRIMDEFINITION_H

#include "codecs/usd/usdio/Stage.h"

#include <string>
#include <vector>

namespace usd {

/// The child \p name of \p parent, defined ("def") with \p typeName as
/// Stage::definePrim does. With \p unique the caller vouches that \p parent
/// has no child of that name yet. Throws std::invalid_argument for a name
/// that is no identifier.
usdio::Prim defineChild(const usdio::Prim& parent, const std::string& name, const std::string& typeName,
                        bool unique = false);

/// A face GeomSubset \p name of \p mesh of family "materialBind" with
/// \p faces, bound to \p material.
usdio::Prim defineMaterialBindSubset(const usdio::Prim& mesh, const std::string& name, std::vector<int32_t> faces,
                                     const usdio::Path& material);

} // namespace usd

#endif // VRD_CODECS_USD_USDPRIMDEFINITION_H
