//===- core/databackend/BuiltinContent.cpp - "builtin:" answers -----------===//
#include "core/databackend/BuiltinContent.h"

#include "util/RuntimeErrorST.h"

namespace vrdx::DataBackend {

std::shared_ptr<Geometry> findBuiltinGeometry(const std::shared_ptr<URI>& /*uri*/) {
  throw util::RuntimeErrorST("not implemented: built-in geometries");
}

std::shared_ptr<Texture> findBuiltinTexture(const std::shared_ptr<URI>& /*uri*/) {
  throw util::RuntimeErrorST("not implemented: built-in textures");
}

} // namespace vrdx::DataBackend
