//===- core/assets/BuiltinGeometries.cpp - The built-in geometries --------===//
#include "core/assets/BuiltinAssets.h"

#include "core/assets/BuiltinGeometryName.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/URI.h"

namespace vrdx {

bool BuiltinAssets::isBuiltinGeometry(const std::shared_ptr<URI>& uri) {
  if (uri->getScheme() != URI::SCHEME_BUILTIN)
    return false;
  return parseBuiltinGeometryName(uri->getPath()).kind != BuiltinGeometryKind::None;
}

std::shared_ptr<Geometry> BuiltinAssets::getBuiltinGeometry(const std::shared_ptr<URI>& /*uri*/) {
  throw util::RuntimeErrorST("not implemented: BuiltinAssets::getBuiltinGeometry");
}

} // namespace vrdx
