//===- codecs/collada/ColladaCodecs.cpp - The COLLADA rows of the plug-in ---===//
#include "codecs/collada/ColladaDecoder.h"
#include "codecs/collada/ColladaEncoder.h"
#include "codecs/collada/ColladaEncoderOptions.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

#include "vrdx/ExtensionManager.h"

#include <libxml/parser.h>

namespace collada {

/// Row 22: the decoder of ".dae" assets.
class ColladaDecoderFactory : public codecs::TableDecoderFactory<ColladaDecoderFactory, ColladaDecoder, 22> {
public:
  static constexpr int POSITION = 22;
};

/// Row 23: the encoder of ".dae" documents.
class ColladaEncoderFactory
    : public codecs::EncoderFactorySingleton<ColladaEncoderFactory, ColladaEncoder, ColladaEncoderOptionsValidator> {
public:
  static constexpr int POSITION = 23;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setColladaEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateColladaEncoderOptions(annotator);
  }
};

namespace {

xmlExternalEntityLoader gPreviousEntityLoader = nullptr;

/// No document's DOCTYPE reaches a file or the network.
xmlParserInputPtr refuseExternalEntity(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*context*/) {
  return nullptr;
}

void registerColladaDecoder(vrdx::ExtensionManager& manager) {
  // The parser's process-wide state is set up once here, before any decode
  // thread can reach it.
  xmlInitParser();
  gPreviousEntityLoader = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(&refuseExternalEntity);
  manager.addFactory(ColladaDecoderFactory::instance());
}

void releaseColladaDecoder() {
  // What the plug-in set up in the process goes with it.
  xmlSetExternalEntityLoader(gPreviousEntityLoader);
  gPreviousEntityLoader = nullptr;
}

} // namespace

} // namespace collada

void bindColladaCodecs(codecs::FactoryRows& rows) {
  rows.bindCall(collada::ColladaDecoderFactory::POSITION, &collada::registerColladaDecoder,
                &collada::releaseColladaDecoder);
  rows.bind<collada::ColladaEncoderFactory>(collada::ColladaEncoderFactory::POSITION);
}
