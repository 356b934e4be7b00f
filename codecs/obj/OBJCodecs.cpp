//===- codecs/obj/OBJCodecs.cpp - The OBJ and MTL rows of the codecs plug-in ===//
#include "codecs/obj/MTLEncoder.h"
#include "codecs/obj/OBJEncoder.h"
#include "codecs/obj/OBJOptions.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace obj {

class OBJEncoderFactory : public codecs::EncoderFactorySingleton<OBJEncoderFactory, OBJEncoder, OBJOptionsValidator> {
public:
  static constexpr int POSITION = 5;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setOBJEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateOBJEncoderOptions(annotator);
  }
};

// Its defaults are all written by the description's creator.
class MTLEncoderFactory : public codecs::EncoderFactorySingleton<MTLEncoderFactory, MTLEncoder, MTLOptionsValidator> {
public:
  static constexpr int POSITION = 6;
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateMTLEncoderOptions(annotator);
  }
};

} // namespace obj

// The decoders bind their rows from their own file.
void bindOBJDecoderRows(codecs::FactoryRows& rows);

void bindOBJCodecs(codecs::FactoryRows& rows) {
  rows.bind<obj::OBJEncoderFactory>(obj::OBJEncoderFactory::POSITION);
  rows.bind<obj::MTLEncoderFactory>(obj::MTLEncoderFactory::POSITION);
  bindOBJDecoderRows(rows);
}
