//===- codecs/materialfile/MaterialFileCodecs.cpp - The material-file rows of the codecs plug-in ===//
#include "codecs/materialfile/MaterialFileOptions.h"
#include "codecs/materialfile/SRLMatDecoder.h"
#include "codecs/materialfile/SRLMatEncoder.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace materialfile {

class SRLMatDecoderFactory : public codecs::TableDecoderFactory<SRLMatDecoderFactory, SRLMatDecoder, 1> {
public:
  static constexpr int POSITION = 1;
};

// No validator: the base name is used as given. The creator writes nothing
// for this encoder; the format writes its whole description.
class SRLMatEncoderFactory : public codecs::EncoderFactorySingleton<SRLMatEncoderFactory, SRLMatEncoder, void> {
public:
  static constexpr int POSITION = 2;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { setMaterialFileEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateMaterialFileEncoderOptions(annotator);
  }
};

} // namespace materialfile

void bindMaterialFileCodecs(codecs::FactoryRows& rows) {
  rows.bind<materialfile::SRLMatDecoderFactory>(materialfile::SRLMatDecoderFactory::POSITION);
  rows.bind<materialfile::SRLMatEncoderFactory>(materialfile::SRLMatEncoderFactory::POSITION);
}
