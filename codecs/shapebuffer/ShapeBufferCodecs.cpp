//===- codecs/shapebuffer/ShapeBufferCodecs.cpp - The shape-buffer rows of the codecs plug-in ===//
#include "codecs/shapebuffer/ShapeBufferEncoder.h"
#include "codecs/shapebuffer/ShapeBufferImportFactories.h"
#include "codecs/shapebuffer/ShapeBufferOptions.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace shapebuffer {

// Ties the shape-buffer encoder to its options validator and registers the format's decoder,
// encoder, resolve-map provider and stream adaptor factories. The static functions pass the
// default options and the option annotations on to the format's own option functions. Each factory
// is bound at the position it declares itself, so a row is moved by changing the factory's
// constant and not the bind function.
class ShapeBufferEncoderFactory : public codecs::EncoderFactorySingleton<ShapeBufferEncoderFactory, ShapeBufferEncoder,
                                                                         ShapeBufferOptionsValidator> {
public:
  static constexpr int POSITION = 18;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setShapeBufferEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder& builder) {
    annotateShapeBufferEncoderOptions(annotator);
    // These describe attributes of initial shapes, so they go to the encoder info builder and not
    // to the option annotator.
    addShapeBufferInitialShapeAttributes(builder);
  }
};

} // namespace shapebuffer

void bindShapeBufferCodecs(codecs::FactoryRows& rows) {
  rows.bind<shapebuffer::ShapeBufferDecoderFactory>(shapebuffer::ShapeBufferDecoderFactory::POSITION);
  rows.bind<shapebuffer::ShapeBufferEncoderFactory>(shapebuffer::ShapeBufferEncoderFactory::POSITION);
  rows.bind<shapebuffer::ShapeBufferResolveMapProviderFactory>(
      shapebuffer::ShapeBufferResolveMapProviderFactory::POSITION);
  rows.bind<shapebuffer::ShapeBufferAdaptorFactory>(shapebuffer::ShapeBufferAdaptorFactory::POSITION);
}
