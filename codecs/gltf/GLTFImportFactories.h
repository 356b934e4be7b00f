//===- codecs/gltf/GLTFImportFactories.h - Factories of the glTF readers ---===//
#ifndef VRD_CODECS_GLTF_GLTFIMPORTFACTORIES_H
#define VRD_CODECS_GLTF_GLTFIMPORTFACTORIES_H

#include "codecs/gltf/GLTFAdaptor.h"
#include "codecs/gltf/GLTFDecoder.h"
#include "codecs/gltf/GLTFResolveMapProvider.h"

#include "codecs/registration/FactoryTemplates.h"

namespace gltf {

/// Row 13: the decoder of ".glb" and ".gltf" assets, which hold embedded
/// resources.
class GLTFDecoderFactory : public codecs::TableDecoderFactory<GLTFDecoderFactory, GLTFDecoder, 13> {
public:
  static constexpr int POSITION = 13;
};

/// Row 15: chosen for URIs whose extension is ".glb" or ".gltf" in any case.
class GLTFResolveMapProviderFactory
    : public codecs::TableResolveMapProviderFactory<GLTFResolveMapProviderFactory, GLTFResolveMapProvider, 15> {
public:
  static constexpr int POSITION = 15;
  /// Never logs or throws.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Row 16: chosen for composite URIs of the scheme "gltf" exactly.
class GLTFAdaptorFactory : public codecs::TableStreamAdaptorFactory<GLTFAdaptorFactory, GLTFAdaptor, 16> {
public:
  static constexpr int POSITION = 16;
  /// Never logs or throws.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFIMPORTFACTORIES_H
