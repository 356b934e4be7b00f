//===- tests/codecs/registration/TestPluginRows.cpp - A test plug-in's area ===//
//
// The area of the test plug-in com.ostrell.vrd.codecs_test: rows 1, 5, 9,
// 18, 24 and 25 with stand-in classes, the encoders described by the real
// creator parts.
//
//===----------------------------------------------------------------------===//
#include "TestCodecClasses.h"

#include "codecs/registration/FactoryRows.h"

using namespace testcodecs;

void bindTestPluginRows(codecs::FactoryRows& rows) {
  rows.bind<StubDecoderFactory<1>>(1);
  rows.bind<StubEncoderFactory<5>>(5);
  rows.bind<StubEncoderFactory<9, StubTextureValidator>>(9);
  rows.bind<StubEncoderFactory<18>>(18);
  rows.bind<StubEncoderFactory<24>>(24);
  rows.bind<StubEncoderFactory<25>>(25);
}
