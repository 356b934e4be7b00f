// Binds the image-library decoders' row of the codecs plug-in's table.
#include "codecs/gdal/GDALDecoderFactory.h"
#include "codecs/registration/FactoryRows.h"

void bindGDALCodecs(codecs::FactoryRows& rows) {
  rows.bindCall(8, &GDAL::registerGDALDecoderFactories, &GDAL::releaseGDALDecoderFactories);
}
