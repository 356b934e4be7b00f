//===- core/databackend/BuiltinContent.cpp - "builtin:" answers -----------===//
#include "core/databackend/BuiltinContent.h"

#include "core/assets/BuiltinAssets.h"

namespace vrdx::DataBackend {

// The name is checked first, so an unknown one gives null, which resolveGeometry turns into its
// not-found error.
std::shared_ptr<Geometry> findBuiltinGeometry(const std::shared_ptr<URI>& uri) {
  if (!BuiltinAssets::isBuiltinGeometry(uri))
    return nullptr;
  return BuiltinAssets::getBuiltinGeometry(uri);
}

// Same order as for geometry: the table look-up decides, and only then is the texture object
// requested.
std::shared_ptr<Texture> findBuiltinTexture(const std::shared_ptr<URI>& uri) {
  if (BuiltinAssets::findBuiltinTexture(uri) == nullptr)
    return nullptr;
  return BuiltinAssets::getBuiltinTexture(uri);
}

} // namespace vrdx::DataBackend
