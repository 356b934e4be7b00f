//===- codecs/jpeg/JPEGCodecs.cpp - The JPEG rows of the codecs plug-in ---===//
#include "codecs/registration/FactoryRows.h"

void bindJPEGCodecs(codecs::FactoryRows& /*rows*/) {}
