//===- tests/codecs/citygml/CityGMLReaderResidentTest.cpp - Memory bounds ===//
//
// Its own executable: the peak resident size is a figure of the process.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"

#include "CityGMLFixtures.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Test that nested entities expand nothing: the peak resident size grows by
// less than 16 MiB while the reader refuses the document.
TEST(CityGMLReaderResident, ExpandsNoEntities) {
  gml::reader::initializeParser();
  const std::string laughs = vrdtest::citygml::billionLaughs(3);
  const long before = vrdtest::peakResidentKiB();
  std::istringstream stream(laughs);
  EXPECT_THROW((void)gml::reader::readDocument(stream, citygml::readerVocabulary()), gml::reader::ReadError);
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

} // namespace
