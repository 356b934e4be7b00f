//===- tests/codecs/citygml/CityGMLEncoderOptionsValidatorTest.cpp - Corrected options ===//
#include "codecs/citygml/CityGMLEncoderOptionsValidator.h"
#include "codecs/citygml/CityGMLEncoderInfo.h"
#include "codecs/common/OptionValidation.h"

#include "support/OptionTexts.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using vrdtest::both;
using vrdtest::Case;

// Makes a writer that sets one option; kind is the name of the builder's setter, pasted in as a
// method call. The lambda returns nothing because a fatal ASSERT needs a void function. The macro
// is undefined again at the end of the file.
#define SET(kind, key, value) [](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.kind(key, value)); }

// Does for an array what SET does for single values, as the setter wants a pointer and a count.
// The values are captured by copy because the writer runs after this call has returned.
vrdtest::Writer offset(std::vector<double> values) {
  return [values](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setFloatArray(L"globalOffset", values.data(), values.size()));
  };
}

// The text starts with the type, as in float array 5,0,0, so a comparison covers type and values
// at once.
std::string offsetText(const vrd::AttributeMap& options) {
  return vrdtest::defaultText(options, L"globalOffset");
}

// Built on first use and then shared by the tests. The static keeps ownership, so callers get a
// reference and must not release it.
const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>& description() {
  static const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(citygml::buildCityGMLEncoderInfo());
  return info;
}

} // namespace

// Test the corrections case by case, through the host's call: the precision
// clamped into 1e-10 to 1 (NaN to the default), the base name legalized as
// a file name, and the options the validator leaves alone.
TEST(CityGMLEncoderOptionsValidator, Corrections) {
  // Values beyond a bound move to that bound: 2.5 and infinity become 1, while 0 and -1 become
  // 1e-10. NaN compares false with both bounds, so it needs its own rule and becomes 0.001. In a
  // base name each offending character turns into an underscore, so a/b:c gives a_b_c and .. gives
  // __, while the reserved Windows name con gets one appended. The last case shows that even a LOD
  // of -3 passes unchanged.
  const Case cases[] = {
      {"precision above", SET(setFloat, L"vertexPrecision", 2.5), {{L"vertexPrecision", "float 1", ""}}},
      {"precision zero", SET(setFloat, L"vertexPrecision", 0.0), {{L"vertexPrecision", "float 1e-10", ""}}},
      {"precision negative", SET(setFloat, L"vertexPrecision", -1.0), {{L"vertexPrecision", "float 1e-10", ""}}},
      {"precision inside", SET(setFloat, L"vertexPrecision", 0.01), {{L"vertexPrecision", "float 0.01", ""}}},
      {"precision at the bound", SET(setFloat, L"vertexPrecision", 1e-10), {{L"vertexPrecision", "float 1e-10", ""}}},
      {"precision NaN",
       SET(setFloat, L"vertexPrecision", std::numeric_limits<double>::quiet_NaN()),
       {{L"vertexPrecision", "float 0.001", ""}}},
      {"precision infinite",
       SET(setFloat, L"vertexPrecision", std::numeric_limits<double>::infinity()),
       {{L"vertexPrecision", "float 1", ""}}},
      {"base name with separators", SET(setString, L"baseName", L"a/b:c"), {{L"baseName", "string a_b_c", ""}}},
      {"base name climbing", SET(setString, L"baseName", L".."), {{L"baseName", "string __", ""}}},
      {"base name of a device", SET(setString, L"baseName", L"con"), {{L"baseName", "string con_", ""}}},
      {"base name empty", SET(setString, L"baseName", L""), {{L"baseName", "string ", ""}}},
      {"others as given",
       both(both(SET(setInt, L"LOD", -3), SET(setBool, L"errorFallback", false)),
            both(SET(setBool, L"mergeVertices", false), SET(setString, L"srsName", L"EPSG:2056 & <x>"))),
       {{L"LOD", "int -3", ""},
        {L"errorFallback", "bool false", ""},
        {L"mergeVertices", "bool false", ""},
        {L"srsName", "string EPSG:2056 & <x>", ""}}},
  };
  vrdtest::expectValidatedCases(*description(), cases);
}

// Test that the offset is brought to three values: the first three kept, the
// missing ones zero.
TEST(CityGMLEncoderOptionsValidator, GlobalOffsetGetsThreeValues) {
  // Covers fewer, more and exactly three values, and none at all: 5 alone becomes 5,0,0, and from
  // 1,2,3,4 the fourth is dropped.
  const struct {
    std::vector<double> given;
    const char* expected;
  } cases[] = {
      {{5.0}, "float array 5,0,0"},      {{1.0, 2.0, 3.0, 4.0}, "float array 1,2,3"}, {{}, "float array 0,0,0"},
      {{1.0, 2.0}, "float array 1,2,0"}, {{1.0, 2.0, 3.0}, "float array 1,2,3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const vrdtest::Validated result = vrdtest::validate(*description(), offset(c.given));
    EXPECT_EQ(c.expected, offsetText(*result.options));
  }
}

// Test that a three-value offset is not written back: the validator's own
// builder gets no "globalOffset".
TEST(CityGMLEncoderOptionsValidator, ThreeValueOffsetIsNotWrittenBack) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> given(vrd::AttributeMapBuilder::create());
  const double values[3] = {1.0, 2.0, 3.0};
  ASSERT_EQ(vrd::STATUS_OK, given->setFloatArray(L"globalOffset", values, 3));
  // Precision and base name are already acceptable, so whatever is recorded for them shows writing
  // back, not correction.
  ASSERT_EQ(vrd::STATUS_OK, given->setFloat(L"vertexPrecision", 0.5));
  ASSERT_EQ(vrd::STATUS_OK, given->setString(L"baseName", L"city"));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(given->createAttributeMapAndReset());
  // The raw pointer is kept only to read the record afterwards. The ObjectPtr on the next line
  // owns the object, so it must stay in scope until the last check.
  auto* recorder = new vrdtest::RecordingOptionsBuilder();
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> updates(recorder);
  std::shared_ptr<vrdx::OptionStates> states;
  citygml::CityGMLEncoderOptionsValidator().validate(options, updates, states);
  // The base name comes before the precision although they were set the other way round, so the
  // order is the validator's own. Both are written even though unchanged; only the offset is left
  // out.
  const vrdtest::WrittenOptions expected = {{"baseName", "string city"}, {"vertexPrecision", "float 0.5"}};
  EXPECT_EQ(expected, recorder->written);
}

#undef SET
