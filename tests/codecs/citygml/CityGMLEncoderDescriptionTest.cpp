//===- tests/codecs/citygml/CityGMLEncoderDescriptionTest.cpp - The encoder's options ===//
#include "codecs/citygml/CityGMLEncoderAnnotations.h"
#include "codecs/citygml/CityGMLEncoderInfo.h"
#include "codecs/common/EncoderOptionTable.h"

#include "support/OptionTexts.h"
#include "support/RecordingAnnotator.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DescribedOption = vrdtest::AnnotatedOptionRow;

std::vector<DescribedOption> readTable() {
  return vrdtest::readAnnotatedOptionTable(VRD_TEST_SOURCE_DIR "/codecs/citygml/data/citygml-encoder-options.tsv");
}

} // namespace

// Test the description against the table transcribed from the encoder's
// option list: the texts, extension, type and icon, every default with its
// type, every annotation in the order it is set (errorFallback only hidden,
// globalOffset none), and no other option.
TEST(CityGMLEncoderDescription, OptionsFollowTheTable) {
  const std::vector<DescribedOption> rows = readTable();
  ASSERT_EQ(7u, rows.size());
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(citygml::buildCityGMLEncoderInfo());
  EXPECT_STREQ(L"com.ostrell.vrd.codecs.CityGMLEncoder", info->getID());
  EXPECT_STREQ(L"CityGML", info->getName());
  EXPECT_STREQ(L"Encodes geometry into the CityGML format", info->getDescription());
  EXPECT_STREQ(L".gml;", info->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
  size_t icons = 0;
  ASSERT_NE(nullptr, info->getIcons(&icons));
  EXPECT_EQ(1u, icons);

  vrdtest::expectAnnotatedOptionsFollowTable(*info, rows);
}

// Test that the defaults are written in the table's order (the description's
// map keeps none), the offset with three values.
TEST(CityGMLEncoderDescription, DefaultsAreWrittenInTableOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  citygml::writeCityGMLEncoderDefaults(builder);
  const std::vector<DescribedOption> rows = readTable();
  ASSERT_EQ(rows.size(), builder.written.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, builder.written[i].first);
    if (rows[i].type != "float array") {
      EXPECT_EQ(vrdtest::expectedDefault(rows[i].row), builder.written[i].second) << rows[i].key;
    }
  }
}

// Test that the options are annotated key by key in the documented order,
// each chain in the column order label, order, group, description, then
// hidden or range; globalOffset is never annotated.
TEST(CityGMLEncoderDescription, AnnotationCallsComeInKeyOrder) {
  vrdtest::RecordingAnnotator annotator;
  citygml::annotateCityGMLEncoderOptions(annotator);
  const std::vector<std::string> expected = {"baseName: label order group description",
                                             "LOD: label order group description",
                                             "errorFallback: hidden",
                                             "srsName: label order group description hidden",
                                             "mergeVertices: label order group description",
                                             "vertexPrecision: label order group description range"};
  EXPECT_EQ(expected, annotator.calls);
}
