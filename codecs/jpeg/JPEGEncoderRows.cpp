//===- codecs/jpeg/JPEGEncoderRows.cpp - The JPEG encoders' rows ----------===//
#include "codecs/registration/FactoryRows.h"

void bindJPEGEncoderRows(codecs::FactoryRows& /*rows*/) {}
