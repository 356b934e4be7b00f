//===- tests/codecs/citygml/CityGMLEncoderRunTest.cpp - init, encode, finish ===//
//
// The encoder driven directly over footprint shapes (the rule-less shapes
// fall back to their footprints): what finish writes, the statuses of the
// host's open, write and close, and the coordinate that cannot be written.
//
//===----------------------------------------------------------------------===//
#include "DocumentFixtures.h"
#include "ScriptedCallbacks.h"

#include "codecs/citygml/CityGMLEncoder.h"
#include "codecs/citygml/Document.h"

#include "core/logging/RecordingLogHandler.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Reports.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace cgtest;
using CityGMLEncoderRun = CoreTest;

Options encoderOptions(const std::function<void(vrd::AttributeMapBuilder&)>& more = {}) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"baseName", L"city");
  builder->setInt(L"LOD", 4);
  builder->setBool(L"errorFallback", true);
  builder->setBool(L"mergeVertices", true);
  builder->setFloat(L"vertexPrecision", 0.001);
  builder->setString(L"srsName", L"");
  if (more)
    more(*builder);
  return Options(builder->createAttributeMapAndReset());
}

/// init and finish over \p callbacks, with the city objects of the
/// footprints \p shapes built into the encoder's document in between (the
/// shapes' own encode needs the core's generate context: the generate tests
/// run it). Rethrows what finish throws.
void run(const std::vector<std::vector<std::shared_ptr<vrdx::Mesh>>>& shapes, const vrd::AttributeMap* options,
         vrd::Callbacks* callbacks, const std::shared_ptr<gml::Envelope>& envelope = nullptr) {
  vrdx::GenerateContext context(nullptr, nullptr, 0, callbacks, nullptr, nullptr, nullptr);
  citygml::CityGMLEncoder encoder(citygml::CITYGML_ENCODER_ID, options, callbacks);
  encoder.init(context);
  gml::Document& document = *encoder.document();
  for (uint32_t i = 0; i < shapes.size(); ++i) {
    GeometryShape shape(geometryOf(shapes[i]));
    document.mEncodePreparator.add(nullptr, &shape, i);
    gml::buildCityObjects(document, {}, envelope, i, options);
  }
  encoder.finish(context);
}

vrd::Status statusOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const vrdx::StatusException& e) {
    return e.getStatus();
  }
  return vrd::STATUS_OK;
}

// A shape big enough to need several 1,023-byte writes.
std::vector<std::shared_ptr<vrdx::Mesh>> bigShape() {
  return {quads(L"plain", 0, 12)};
}

// Test the digits of a vertex precision.
TEST(CoordinateDigits, FollowThePrecision) {
  const std::pair<double, int32_t> cases[] = {{0.001, 3}, {0.01, 2}, {0.0015, 3}, {1.0, 0}, {1e-10, 10}, {0.5, 1}};
  for (const auto& [precision, digits] : cases)
    EXPECT_EQ(digits, citygml::coordinateDigits(precision)) << precision;
}

// Test what finish writes: one document "city.gml" in blocks of 1,023
// bytes, closed once.
TEST_F(CityGMLEncoderRun, WritesOneDocumentInBlocks) {
  ScriptedCallbacks callbacks;
  const Options options = encoderOptions();
  run({bigShape(), {quads(L"plain", 20, 1)}}, options.get(), &callbacks);
  ASSERT_EQ(1u, callbacks.names.size());
  EXPECT_EQ(L"city.gml", callbacks.names[0]);
  EXPECT_EQ(citygml::CITYGML_ENCODER_ID, callbacks.encoders[0]);
  EXPECT_EQ(1, callbacks.closes[1]);
  ASSERT_LE(3u, callbacks.writeSizes.size());
  for (size_t i = 0; i + 1 < callbacks.writeSizes.size(); ++i)
    EXPECT_EQ(1023u, callbacks.writeSizes[i]);
  const std::string text = callbacks.output(L"city.gml");
  EXPECT_EQ(0u, text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n", 0));
  EXPECT_EQ("</core:CityModel>\n", text.substr(text.size() - 18));
}

// Test the host's statuses: callbacks of another kind 27 with nothing
// written, a refused open its status, a refused close its status after the
// whole document, and a refused third write its status with the output
// closed once.
TEST_F(CityGMLEncoderRun, RaisesTheHostsStatuses) {
  const Options options = encoderOptions();
  {
    vrdtest::NullCallbacks other;
    EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, statusOf([&] { run({bigShape()}, options.get(), &other); }));
  }
  {
    ScriptedCallbacks callbacks;
    callbacks.openStatus = vrd::STATUS_COULD_NOT_OPEN_FILE;
    EXPECT_EQ(vrd::STATUS_COULD_NOT_OPEN_FILE, statusOf([&] { run({bigShape()}, options.get(), &callbacks); }));
    EXPECT_TRUE(callbacks.writeSizes.empty());
    EXPECT_TRUE(callbacks.closes.empty());
  }
  {
    ScriptedCallbacks callbacks;
    callbacks.closeStatus = vrd::STATUS_COULD_NOT_CLOSE_FILE;
    EXPECT_EQ(vrd::STATUS_COULD_NOT_CLOSE_FILE, statusOf([&] { run({bigShape()}, options.get(), &callbacks); }));
    const std::string text = callbacks.output(L"city.gml");
    EXPECT_EQ("</core:CityModel>\n", text.substr(text.size() - 18));
    EXPECT_EQ(1, callbacks.closes[1]);
  }
  {
    ScriptedCallbacks callbacks;
    callbacks.failWrite = 3;
    EXPECT_EQ(vrd::STATUS_FILE_WRITE_FAILED, statusOf([&] { run({bigShape()}, options.get(), &callbacks); }));
    EXPECT_EQ(3u, callbacks.writeSizes.size());
    EXPECT_EQ(1, callbacks.closes[1]);
    EXPECT_EQ(1u, callbacks.closes.size());
  }
}

// Test a coordinate that cannot be written with the precision: the error
// record, the exception raised again, and the output closed once.
TEST_F(CityGMLEncoderRun, ReportsACoordinateThatCannotBeWritten) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scoped(log, vrd::LOG_ERROR);
  ScriptedCallbacks callbacks;
  const Options options = encoderOptions([](vrd::AttributeMapBuilder& b) { b.setFloat(L"vertexPrecision", 1e-30); });
  const double low[3] = {0, 0, 0};
  const double high[3] = {1e300, 1, 1};
  const auto envelope = std::make_shared<gml::Envelope>(gml::Envelope{vrdx::BoundingBox(low, high), L""});
  try {
    run({{quads(L"plain", 0, 1)}}, options.get(), &callbacks, envelope);
    ADD_FAILURE() << "nothing thrown";
  } catch (const vrdx::StatusException&) {
    ADD_FAILURE() << "a status exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ("Failed to convert coordinate to string.", e.what());
  }
  EXPECT_EQ(1, callbacks.closes[1]);
  size_t records = 0;
  for (const std::wstring& text : log.texts())
    if (text == L"Encoder 'com.ostrell.vrd.codecs.CityGMLEncoder': Failed to convert coordinate to string.")
      ++records;
  EXPECT_EQ(1u, records);
}

} // namespace

namespace {

using namespace cgtest;

// Test the precedence of generic attributes: metadata first, then string,
// bool and float reports, each only under a new key; arrays give nothing.
TEST_F(CityGMLEncoderRun, GenericAttributesTakeTheFirstValue) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"/enc/metaData/m", L"meta");
  builder->setInt(L"/enc/metaData/i", -7);
  builder->setBool(L"/enc/metaData/b", true);
  builder->setFloat(L"/enc/metaData/f", 2.5);
  const double values[] = {1, 2};
  builder->setFloatArray(L"/enc/metaData/array", values, 2);
  builder->setString(L"/enc/metaData/empty", L"");
  builder->setString(L"/enc/other", L"no");
  const Options attributes(builder->createAttributeMapAndReset());
  auto text = [](const wchar_t* t) { return std::make_shared<const std::wstring>(t); };
  vrdx::Reports reports;
  reports.mStrings = {{text(L"m"), text(L"report")}, {text(L"s"), text(L"string")}, {text(L"s"), text(L"again")}};
  reports.mBools = {{text(L"s"), false}, {text(L"t"), false}};
  reports.mFloats = {{text(L"t"), 1.0}, {text(L"u"), 12.0}};
  const std::map<std::wstring, std::wstring> expected = {{L"b", L"true"},        {L"f", L"2.500000"}, {L"i", L"-7"},
                                                         {L"m", L"meta"},        {L"s", L"string"},   {L"t", L"false"},
                                                         {L"u", L"12.000000"}};
  EXPECT_EQ(expected, citygml::genericAttributesOf(attributes.get(), &reports));
}

// Test that a negative "LOD" counts as 0 and a missing one as 4.
TEST_F(CityGMLEncoderRun, NegativeLodIsZero) {
  ScriptedCallbacks callbacks;
  vrdx::GenerateContext context(nullptr, nullptr, 0, &callbacks, nullptr, nullptr, nullptr);
  const Options negative = encoderOptions([](vrd::AttributeMapBuilder& b) { b.setInt(L"LOD", -3); });
  citygml::CityGMLEncoder encoder(citygml::CITYGML_ENCODER_ID, negative.get(), &callbacks);
  encoder.init(context);
  EXPECT_EQ(0, encoder.document()->mLod);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  const Options none(empty->createAttributeMapAndReset());
  citygml::CityGMLEncoder defaults(citygml::CITYGML_ENCODER_ID, none.get(), &callbacks);
  defaults.init(context);
  EXPECT_EQ(4, defaults.document()->mLod);
}

} // namespace
