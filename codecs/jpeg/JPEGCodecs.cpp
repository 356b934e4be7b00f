//===- codecs/jpeg/JPEGCodecs.cpp - The JPEG rows of the codecs plug-in ---===//
#include "codecs/jpeg/JPGDecoderFactory.h"

#include "codecs/registration/FactoryRows.h"

// The encoders bind their rows from their own file.
void bindJPEGEncoderRows(codecs::FactoryRows& rows);

void bindJPEGCodecs(codecs::FactoryRows& rows) {
  rows.bind<jpeg::JPGDecoderFactory>(7);
  bindJPEGEncoderRows(rows);
}
