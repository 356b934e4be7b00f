//===- codecs/gltf/GLTFCodecs.cpp - The glTF rows of the codecs plug-in ----===//
#include "codecs/gltf/GLTFEncoder.h"
#include "codecs/gltf/GLTFEncoderOptions.h"
#include "codecs/gltf/GLTFImportFactories.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace gltf {

// Registers the glTF decoder, encoder, resolve-map provider and adaptor with the codecs plug-in.
// The encoder's factory is defined here and forwards its default options and their annotations to
// the encoder's option functions.
class GLTFEncoderFactory
    : public codecs::EncoderFactorySingleton<GLTFEncoderFactory, GLTFEncoder, GLTFEncoderOptionsValidator> {
public:
  static constexpr int POSITION = 14;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setGLTFEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateGLTFEncoderOptions(annotator);
  }
};

} // namespace gltf

// The row numbers come from the factories themselves, so a factory is moved by changing its
// POSITION together with the table, not here.
void bindGLTFCodecs(codecs::FactoryRows& rows) {
  rows.bind<gltf::GLTFDecoderFactory>(gltf::GLTFDecoderFactory::POSITION);
  rows.bind<gltf::GLTFEncoderFactory>(gltf::GLTFEncoderFactory::POSITION);
  rows.bind<gltf::GLTFResolveMapProviderFactory>(gltf::GLTFResolveMapProviderFactory::POSITION);
  rows.bind<gltf::GLTFAdaptorFactory>(gltf::GLTFAdaptorFactory::POSITION);
}
