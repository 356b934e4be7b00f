//===- codecs/jpeg/JPEGEncoderRows.cpp - The JPEG encoders' rows ----------===//
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionsValidator.h"
#include "codecs/jpeg/JPGAEncoder.h"
#include "codecs/jpeg/JPGEncoder.h"
#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace jpeg {

// Both JPEG encoders carry the same nine options: textureName and
// textureMaxDimension are written by the creator's part of the row, the
// catalogue writes the rest and annotates all of them.
template <typename Factory, typename Encoder, typename Validator, int Position>
class JPEGFamilyEncoderFactory : public codecs::EncoderFactorySingleton<Factory, Encoder, Validator> {
public:
  static constexpr int POSITION = Position;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { common::setJPGEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    common::annotateJPGEncoderOptions(annotator);
  }
};

class JPGEncoderFactory : public JPEGFamilyEncoderFactory<JPGEncoderFactory, JPGEncoder,
                                                          common::JPGEncoderOptionsValidator, JPGEncoder::POSITION> {};

class JPGAEncoderFactory
    : public JPEGFamilyEncoderFactory<JPGAEncoderFactory, JPGAEncoder, common::JPGAEncoderOptionsValidator,
                                      JPGAEncoder::POSITION> {};

} // namespace jpeg

void bindJPEGEncoderRows(codecs::FactoryRows& rows) {
  rows.bind<jpeg::JPGEncoderFactory>(jpeg::JPGEncoderFactory::POSITION);
  rows.bind<jpeg::JPGAEncoderFactory>(jpeg::JPGAEncoderFactory::POSITION);
}
