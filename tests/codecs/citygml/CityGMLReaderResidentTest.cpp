//===- tests/codecs/citygml/CityGMLReaderResidentTest.cpp - Memory bounds ===//
//
// Its own executable: the peak resident size is a figure of the process.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"

#include "support/PeakResident.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Test that nested entities expand nothing: the peak resident size grows by
// less than 16 MiB while the reader refuses the document.
TEST(CityGMLReaderResident, ExpandsNoEntities) {
  gml::reader::initializeParser();
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k)
      laughs += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<lolz>&lol9;&lol9;&lol9;</lolz>\n";
  const long before = vrdtest::peakResidentKiB();
  std::istringstream stream(laughs);
  EXPECT_THROW((void)gml::reader::readDocument(stream, citygml::readerVocabulary()), gml::reader::ReadError);
  EXPECT_LT(vrdtest::peakResidentKiB() - before, 16 * 1024);
}

} // namespace
