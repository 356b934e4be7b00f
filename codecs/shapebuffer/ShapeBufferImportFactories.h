//===- codecs/shapebuffer/ShapeBufferImportFactories.h - Factories of the shape-buffer readers ===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERIMPORTFACTORIES_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERIMPORTFACTORIES_H

#include "codecs/shapebuffer/ShapeBufferAdaptor.h"
#include "codecs/shapebuffer/ShapeBufferDecoder.h"
#include "codecs/shapebuffer/ShapeBufferResolveMapProvider.h"

#include "codecs/registration/FactoryTemplates.h"

namespace shapebuffer {

/// Row 17: the decoder of ".shapebuffer" and ".multipatch" files, which
/// hold embedded resources.
class ShapeBufferDecoderFactory
    : public codecs::TableDecoderFactory<ShapeBufferDecoderFactory, ShapeBufferDecoder, 17> {
public:
  static constexpr int POSITION = 17;
};

/// Row 19: chosen for URIs whose extension is the decoder's, in any case.
class ShapeBufferResolveMapProviderFactory
    : public codecs::TableResolveMapProviderFactory<ShapeBufferResolveMapProviderFactory,
                                                     ShapeBufferResolveMapProvider, 19> {
public:
  static constexpr int POSITION = 19;
  /// Never logs or throws.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

/// Row 20: chosen for composite URIs of the scheme "shp" exactly.
class ShapeBufferAdaptorFactory
    : public codecs::TableStreamAdaptorFactory<ShapeBufferAdaptorFactory, ShapeBufferAdaptor, 20> {
public:
  static constexpr int POSITION = 20;
  /// Never logs or throws.
  bool canHandleURI(std::shared_ptr<vrdx::URI> uri) const override;
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFERIMPORTFACTORIES_H
