// Binds the image library's rows of the codecs plug-in's table: the decoders
// of every driver and the PNG, TIFF and raw texture encoders.
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionsValidator.h"
#include "codecs/gdal/GDALDecoderFactory.h"
#include "codecs/gdal/PNGEncoder.h"
#include "codecs/gdal/RAWEncoder.h"
#include "codecs/gdal/TIFFEncoder.h"
#include "codecs/registration/FactoryRows.h"
#include "codecs/registration/FactoryTemplates.h"

namespace GDAL {

// textureName is written and annotated by the creator's part of each row.
class PNGEncoderFactory
    : public codecs::EncoderFactorySingleton<PNGEncoderFactory, PNGEncoder, common::PNGEncoderOptionsValidator> {
public:
  // Taken from the encoder so that both share one number; bindGDALCodecs binds the row by it.
  static constexpr int POSITION = PNGEncoder::POSITION;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { common::setPNGEncoderDefaultOptions(options); }
  // Of the three encoder rows, this is the one that adds format options of its own between the
  // shared size, flip and existing-file groups. The unnamed builder is not used.
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    common::annotateTextureSizeAndFlipOptions(annotator);
    common::annotatePNGEncoderOptions(annotator);
    common::annotateTextureExistingFiles(annotator);
  }
};

// The class hands itself to the base as a template argument, so its hooks are static members
// instead of virtual overrides.
class TIFFEncoderFactory
    : public codecs::EncoderFactorySingleton<TIFFEncoderFactory, TIFFEncoder, common::TIFFEncoderOptionsValidator> {
public:
  static constexpr int POSITION = TIFFEncoder::POSITION;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { common::setTIFFEncoderDefaultOptions(options); }
  // The annotations cover the shared groups; the format's defaults come from its own function
  // above.
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    common::annotateTextureSizeAndFlipOptions(annotator);
    common::annotateTextureExistingFiles(annotator);
  }
};

// Has the same shape as the TIFF row; the encoder, its validator and its defaults differ.
class RAWEncoderFactory
    : public codecs::EncoderFactorySingleton<RAWEncoderFactory, RAWEncoder, common::RAWEncoderOptionsValidator> {
public:
  static constexpr int POSITION = RAWEncoder::POSITION;
  static void writeFormatDefaults(vrd::AttributeMapBuilder& options) { common::setRAWEncoderDefaultOptions(options); }
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    common::annotateTextureSizeAndFlipOptions(annotator);
    common::annotateTextureExistingFiles(annotator);
  }
};

} // namespace GDAL

void bindGDALCodecs(codecs::FactoryRows& rows) {
  // The decoders are bound as a pair of calls because their number is known only once the
  // library's drivers are registered, whereas each encoder is one factory type fixed at compile
  // time.
  rows.bindCall(8, &GDAL::registerGDALDecoderFactories, &GDAL::releaseGDALDecoderFactories);
  rows.bind<GDAL::PNGEncoderFactory>(GDAL::PNGEncoderFactory::POSITION);
  rows.bind<GDAL::TIFFEncoderFactory>(GDAL::TIFFEncoderFactory::POSITION);
  rows.bind<GDAL::RAWEncoderFactory>(GDAL::RAWEncoderFactory::POSITION);
}
