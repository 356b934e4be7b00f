//===- codecs/lerc/LercCodecs.cpp - The LERC rows of the codecs plug-in ---===//
#include "codecs/lerc/LercDecoder.h"
#include "codecs/lerc/LercEncoder.h"
#include "codecs/lerc/LercEncoderOptions.h"

#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace lerc {

// Defines the factories of the LERC encoder and decoder, and binds them to rows 25 and 26 of the
// codec table when bindLercCodecs is called.
class LercEncoderFactory
    : public codecs::EncoderFactorySingleton<LercEncoderFactory, LercEncoder, LercEncoderOptionsValidator> {
public:
  static constexpr int POSITION = 25;
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    annotateLercEncoderOptions(annotator);
  }
};

class LercDecoderFactory : public codecs::TableDecoderFactory<LercDecoderFactory, LercDecoder, 26> {};

} // namespace lerc

void bindLercCodecs(codecs::FactoryRows& rows) {
  rows.bind<lerc::LercEncoderFactory>(lerc::LercEncoderFactory::POSITION);
  // The number repeats the last template argument of LercDecoderFactory, so the two have to change
  // together.
  rows.bind<lerc::LercDecoderFactory>(26);
}
