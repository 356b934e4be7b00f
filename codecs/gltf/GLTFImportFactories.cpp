//===- codecs/gltf/GLTFImportFactories.cpp - Factories of the glTF readers -===//
#include "codecs/gltf/GLTFImportFactories.h"

#include "codecs/registration/ExtensionProbe.h"

#include "vrdx/URI.h"

namespace gltf {

// Picks the reader from the URI alone: .glb and .gltf by extension in any letter case, composite
// URIs by their exact scheme.
bool GLTFResolveMapProviderFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return codecs::hasLowerCasedExtension(uri, {L".glb", L".gltf"});
}

// Null is tested first because the other tests call through the pointer.
bool GLTFAdaptorFactory::canHandleURI(std::shared_ptr<vrdx::URI> uri) const {
  return uri != nullptr && uri->isComposite() && uri->getScheme() == L"gltf";
}

} // namespace gltf
