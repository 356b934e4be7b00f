//===- tests/codecs/citygml/CityGMLEncoderDescriptionTest.cpp - The encoder's options ===//
#include "codecs/citygml/CityGMLEncoderAnnotations.h"
#include "codecs/citygml/CityGMLEncoderInfo.h"
#include "codecs/common/EncoderOptionTable.h"

#include "support/OptionTexts.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DescribedOption {
  vrdtest::OptionRow row;
  std::string key, type, defaultValue;
  std::vector<std::string> annotations;
};

std::vector<DescribedOption> readTable() {
  std::vector<DescribedOption> options;
  for (const vrdtest::OptionRow& row :
       vrdtest::readOptionTable(VRD_TEST_SOURCE_DIR "/codecs/citygml/data/citygml-encoder-options.tsv")) {
    // The table's fourth column holds the annotations: readOptionTable files
    // it as the label.
    std::vector<std::string> annotations;
    if (!row.label.empty())
      annotations = vrdtest::split(row.label, '|');
    options.push_back({row, row.key, row.type, row.defaultValue, annotations});
  }
  return options;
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

  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> defaults(validated);
  size_t count = 0;
  info->getDefaultOptionKeys(&count);
  EXPECT_EQ(rows.size(), count);
  for (const DescribedOption& row : rows) {
    SCOPED_TRACE(row.key);
    const std::wstring key = vrdtest::wide(row.key);
    EXPECT_EQ(row.type + " " + row.defaultValue, vrdtest::defaultText(*defaults, key));
    EXPECT_EQ(defaults->getType(key.c_str()), info->getOptionType(key.c_str()));
    EXPECT_EQ(row.annotations, vrdtest::annotationsOf(*info, key.c_str()));
  }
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

namespace {

// Records the key of every option() chain and each call on it, in order.
class RecordingAnnotator {
public:
  class Chain {
  public:
    explicit Chain(std::vector<std::string>& calls) : mCalls(calls) {}
    Chain& setLabel(const std::wstring&) { return add("label"); }
    Chain& setOrder(double) { return add("order"); }
    Chain& setGroup(const std::wstring&, double) { return add("group"); }
    Chain& setDescription(const std::wstring&) { return add("description"); }
    Chain& setRange(double, double) { return add("range"); }
    Chain& flagAsHidden() { return add("hidden"); }

  private:
    Chain& add(const char* call) {
      mCalls.back() += std::string(" ") + call;
      return *this;
    }
    std::vector<std::string>& mCalls;
  };

  Chain option(const std::wstring& key) {
    calls.push_back(std::string(key.begin(), key.end()) + ":");
    return Chain(calls);
  }

  std::vector<std::string> calls;
};

} // namespace

// Test that the options are annotated key by key in the documented order,
// each chain in the column order label, order, group, description, then
// hidden or range; globalOffset is never annotated.
TEST(CityGMLEncoderDescription, AnnotationCallsComeInKeyOrder) {
  RecordingAnnotator annotator;
  citygml::annotateCityGMLEncoderOptions(annotator);
  const std::vector<std::string> expected = {"baseName: label order group description",
                                             "LOD: label order group description",
                                             "errorFallback: hidden",
                                             "srsName: label order group description hidden",
                                             "mergeVertices: label order group description",
                                             "vertexPrecision: label order group description range"};
  EXPECT_EQ(expected, annotator.calls);
}
