//===- codecs/jpeg/JPEGEncoderRows.cpp - The JPEG encoders' rows ----------===//
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionsValidator.h"
#include "codecs/jpeg/JPGEncoder.h"
#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace jpeg {

// textureName and textureMaxDimension are written by the creator's part of
// the row; the catalogue annotates all nine options.
class JPGEncoderFactory
    : public codecs::EncoderFactorySingleton<JPGEncoderFactory, JPGEncoder, common::JPGEncoderOptionsValidator> {
public:
  static constexpr int POSITION = JPGEncoder::POSITION;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { common::setJPGEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    common::annotateJPGEncoderOptions(annotator);
  }
};

} // namespace jpeg

void bindJPEGEncoderRows(codecs::FactoryRows& rows) {
  rows.bind<jpeg::JPGEncoderFactory>(jpeg::JPGEncoderFactory::POSITION);
}
