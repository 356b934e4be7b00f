//===- tests/codecs/shapebuffer/EncoderTest.cpp - The shape-buffer encoder inside vrd::generate ===//
//
// A host's callbacks record every output call; the rule file derives the
// unit square into three leaves (6, 7, 8) that report values on their way.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"
#include "ShapeBufferFixtures.h"

#include "support/NullCallbacks.h"
#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace sbtest;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using Fill = std::function<void(vrd::AttributeMapBuilder&)>;
using Lines = std::vector<std::wstring>;

std::wstring text(double value) {
  std::wstring out = std::to_wstring(value);
  out.erase(out.find_last_not_of(L'0') + 1);
  if (!out.empty() && out.back() == L'.')
    out.pop_back();
  return out;
}

/// Notes every output and report call as one line and keeps the bytes of
/// each output; open, write and close answer what the test sets.
class HostCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  Lines calls;
  std::map<uint64_t, std::vector<uint8_t>> bytes;
  std::vector<std::pair<std::wstring, uint64_t>> outputs; ///< name and handle of each open
  vrd::Status openStatus = vrd::STATUS_OK;
  vrd::Status writeStatus = vrd::STATUS_OK;
  vrd::Status closeStatus = vrd::STATUS_OK;

  uint64_t open(const wchar_t* encoderId, vrd::ContentType type, const wchar_t* name, StringEncoding encoding,
                OpenMode mode, vrd::Status* stat) override {
    calls.push_back(L"open " + std::wstring(name) + L" " + encoderId + L" " + std::to_wstring(type) + L" " +
                    std::to_wstring(encoding) + L" " + std::to_wstring(mode) + (stat != nullptr ? L"" : L" nostat"));
    if (stat != nullptr)
      *stat = openStatus;
    if (openStatus != vrd::STATUS_OK)
      return 0;
    outputs.emplace_back(name, ++mHandles);
    return mHandles;
  }
  vrd::Status write(uint64_t handle, const uint8_t* data, size_t size) override {
    calls.push_back(L"write");
    bytes[handle].insert(bytes[handle].end(), data, data + size);
    return writeStatus;
  }
  vrd::Status logStats(uint64_t, const uint64_t* indices, size_t count, vrd::ContentType type,
                       const vrd::AttributeMap* stats) override {
    calls.push_back(L"logStats " + std::to_wstring(type) + L" " + list(indices, count) +
                    (stats != nullptr ? L"" : L" null"));
    return vrd::STATUS_OK;
  }
  vrd::Status close(uint64_t, const size_t* indices, size_t count) override {
    calls.push_back(L"close " + list(indices, count));
    return closeStatus;
  }
  vrd::Status openSRLReportOutput(const wchar_t* name) override {
    calls.push_back(L"reports " + std::wstring(name));
    return vrd::STATUS_OK;
  }
  vrd::Status closeSRLReportOutput() override {
    calls.push_back(L"reports end");
    return vrd::STATUS_OK;
  }
  vrd::Status srlReportBool(size_t index, int32_t shape, const wchar_t* key, bool value) override {
    return report(index, shape, L"b", key, value ? L"true" : L"false");
  }
  vrd::Status srlReportFloat(size_t index, int32_t shape, const wchar_t* key, double value) override {
    return report(index, shape, L"f", key, text(value));
  }
  vrd::Status srlReportString(size_t index, int32_t shape, const wchar_t* key, const wchar_t* value) override {
    return report(index, shape, L"s", key, value);
  }

  /// The names of the outputs opened, in order.
  Lines names() const {
    Lines out;
    for (const auto& [name, handle] : outputs)
      out.push_back(name);
    return out;
  }
  /// The report lines, in order.
  Lines reports() const {
    Lines out;
    for (const auto& call : calls)
      if (call.rfind(L"report", 0) == 0 || call.rfind(L"  ", 0) == 0)
        out.push_back(call);
    return out;
  }

private:
  template <typename T> static std::wstring list(const T* values, size_t count) {
    std::wstring out = L"[";
    for (size_t i = 0; i < count; ++i)
      out += (i > 0 ? L"," : L"") + std::to_wstring(values[i]);
    return out + L"]";
  }
  vrd::Status report(size_t index, int32_t shape, const wchar_t* kind, const wchar_t* key, const std::wstring& value) {
    calls.push_back(L"  " + std::to_wstring(index) + L" " + std::to_wstring(shape) + L" " + kind + L" " + key + L" " +
                    value);
    return vrd::STATUS_OK;
  }

  uint64_t mHandles = 0;
};

class ShapeBufferEncoder : public CodecsPluginTest {
protected:
  void SetUp() override {
    CodecsPluginTest::SetUp();
    mRules = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb");
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mRules.data()), mRules.size(), L".srb");
    ASSERT_EQ(builder->addEntry(L"bin/Reports.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
  }

  /// Generates one initial shape over \p vertices and \p faces from
  /// \p startRule with the encoder's \p options and the shape's
  /// \p attributes; answers the status.
  vrd::Status generate(HostCallbacks& host, const Fill& options, const Fill& attributes = layer(L""),
                       const wchar_t* startRule = L"Default$Lot",
                       std::vector<double> vertices = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0},
                       std::vector<uint32_t> faceCounts = {4}) {
    BuilderPtr attributeBuilder(vrd::AttributeMapBuilder::create());
    attributes(*attributeBuilder);
    const MapPtr shapeAttributes(attributeBuilder->createAttributeMap());
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    std::vector<uint32_t> indices;
    uint32_t next = 0;
    for (uint32_t count : faceCounts)
      for (uint32_t i = 0; i < count; ++i)
        indices.push_back(next++);
    EXPECT_EQ(builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts.data(),
                                   faceCounts.size()),
              vrd::STATUS_OK);
    EXPECT_EQ(
        builder->setAttributes(L"bin/Reports.srb", startRule, 1234, L"lot", shapeAttributes.get(), mResolveMap.get()),
        vrd::STATUS_OK);
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());
    const vrd::InitialShape* shapes[] = {shape.get()};
    BuilderPtr optionBuilder(vrd::AttributeMapBuilder::create());
    options(*optionBuilder);
    const MapPtr given(optionBuilder->createAttributeMap());
    // As a host does: the encoder's description completes the options.
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ENCODER_ID));
    const vrd::AttributeMap* validated = nullptr;
    EXPECT_EQ(info->createValidatedOptionsAndStates(given.get(), &validated), vrd::STATUS_OK);
    const MapPtr encoderOptions(validated);
    const wchar_t* ids[] = {ENCODER_ID};
    const vrd::AttributeMap* optionList[] = {encoderOptions.get()};
    return vrd::generate(shapes, 1, nullptr, ids, 1, optionList, &host, nullptr, nullptr, nullptr, nullptr);
  }

  static Fill layer(const wchar_t* uid) {
    return [uid](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/layerUID", uid); };
  }

  std::string mRules;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mResolveMap;
};

void setStrings(vrd::AttributeMapBuilder& b, const wchar_t* key, std::vector<const wchar_t*> values) {
  (void)b.setStringArray(key, values.data(), values.size());
}

// Test the output protocol: the initial shape's polygon record before the
// model, each output opened with this encoder's id, geometry, encoding 0
// and mode 0, written, given its statistics (geometry, then materials for
// the MultiPatch) and closed with the initial-shape index; the reports of
// the feature between their output's open and close. GDAL reads both
// records with the square's extent.
TEST_F(ShapeBufferEncoder, OutputProtocol) {
  HostCallbacks host;
  ASSERT_EQ(generate(host,
                     [](auto& b) {
                       (void)b.setBool(L"writeLog", true);
                       setStrings(b, L"encodeInitialShapes", {L"shapeGeneralPolygon"});
                       (void)b.setString(L"emitReports", L"SUM_ONLY");
                     }),
            vrd::STATUS_OK);
  const std::wstring id = ENCODER_ID;
  EXPECT_EQ(host.calls, (Lines{
                            L"open -1_initialshape " + id + L" 1 0 0",
                            L"write",
                            L"logStats 1 [0]",
                            L"close [0]",
                            L"reports lot",
                            L"  0 -1 b p true",
                            L"  0 -1 f area 35",
                            L"  0 -1 f h 2",
                            L"  0 -1 s kind lot",
                            L"reports end",
                            L"open -1_model " + id + L" 1 0 0",
                            L"write",
                            L"logStats 1 [0]",
                            L"logStats 2 [0]",
                            L"close [0]",
                        }));
  ASSERT_EQ(host.outputs.size(), 2u);
  for (const auto& [name, handle] : host.outputs) {
    const GdalView view = gdalRead(host.bytes[handle]);
    ASSERT_EQ(view.error, 0) << util::toUTF8FromUTF16(name);
    EXPECT_EQ(view.envelope.MinX, 0);
    EXPECT_EQ(view.envelope.MaxX, 1);
    EXPECT_EQ(view.envelope.MinY, -1);
    EXPECT_EQ(view.envelope.MaxY, 0);
    EXPECT_EQ(view.envelope.MaxZ, 0);
  }
  // The initial shape is triangulated like the models.
  EXPECT_EQ(gdalRead(host.bytes[host.outputs[0].second]).name, "MULTIPOLYGON");
  EXPECT_EQ(gdalRead(host.bytes[host.outputs[1].second]).name, "TIN");
  // Without a layer list every initial shape takes the first layer's settings.
  const auto debugs = records(vrd::LOG_DEBUG);
  EXPECT_EQ(std::count(debugs.begin(), debugs.end(),
                       L"layer of initial shape 0 cannot be determined, trying to use settings of first layer"),
            1);
}

// Test the initial-shape encodings and writeLog off: a MultiPatch record of
// the initial shape, no statistics; nothing for shapeNull.
TEST_F(ShapeBufferEncoder, InitialShapeEncodings) {
  struct Row {
    const wchar_t* encoding;
    Lines names;
    const char* gdalName;
  };
  const std::vector<Row> rows = {
      {L"shapeGeneralMultiPatch", {L"-1_initialshape", L"-1_model"}, "TIN"},
      {L"shapeGeneralPolygon", {L"-1_initialshape", L"-1_model"}, "MULTIPOLYGON"},
      {L"shapeNull", {L"-1_model"}, nullptr},
  };
  for (const Row& row : rows) {
    HostCallbacks host;
    ASSERT_EQ(generate(host, [&](auto& b) { setStrings(b, L"encodeInitialShapes", {row.encoding}); }), vrd::STATUS_OK);
    EXPECT_EQ(host.names(), row.names);
    for (const auto& call : host.calls)
      EXPECT_EQ(call.rfind(L"logStats", 0), std::wstring::npos);
    if (row.gdalName != nullptr) {
      EXPECT_EQ(gdalRead(host.bytes[host.outputs[0].second]).name, row.gdalName);
    }
  }
}

// Test the layer settings: the layer whose UID the initial shape names
// chooses every per-layer entry; an unknown UID takes the first layer's with
// a debug record; a layer beyond the lists' ends takes the defaults.
TEST_F(ShapeBufferEncoder, Layers) {
  const Fill twoLayers = [](vrd::AttributeMapBuilder& b) {
    setStrings(b, L"layerUID", {L"A", L"B"});
    const bool models[] = {true, false};
    (void)b.setBoolArray(L"generateModels", models, 2);
    setStrings(b, L"encodeInitialShapes", {L"shapeGeneralPolygon", L"shapeNull"});
  };
  const Fill threeLayers = [](vrd::AttributeMapBuilder& b) {
    setStrings(b, L"layerUID", {L"A", L"B", L"C"});
    const bool models[] = {false};
    (void)b.setBoolArray(L"generateModels", models, 1);
    setStrings(b, L"encodeInitialShapes", {L"shapeGeneralPolygon"});
    setStrings(b, L"featureGranularity", {L"FEATURE_PER_LEAF_SHAPE"});
  };
  struct Row {
    const char* label;
    Fill options;
    const wchar_t* uid;
    Lines names;
    bool debug;
  };
  const std::vector<Row> rows = {
      {"second layer", twoLayers, L"B", {}, false},
      {"first layer", twoLayers, L"A", {L"-1_initialshape", L"-1_model"}, false},
      {"unknown layer", twoLayers, L"C", {L"-1_initialshape", L"-1_model"}, true},
      {"third layer, one-entry lists", threeLayers, L"C", {L"-1_model"}, false},
  };
  const std::wstring debug = L"layer of initial shape 0 cannot be determined, trying to use settings of first layer";
  for (const Row& row : rows) {
    HostCallbacks host;
    mLog.clear();
    ASSERT_EQ(generate(host, row.options, layer(row.uid)), vrd::STATUS_OK) << row.label;
    EXPECT_EQ(host.names(), row.names) << row.label;
    const auto debugs = records(vrd::LOG_DEBUG);
    EXPECT_EQ(std::count(debugs.begin(), debugs.end(), debug), row.debug ? 1 : 0) << row.label;
  }
}

// Test features and their reports: one feature per leaf with the leaf's
// own reports (first value per key), one feature for the whole initial
// shape with summed reports, and no report output at all for NONE.
TEST_F(ShapeBufferEncoder, FeaturesAndReports) {
  struct Row {
    const char* label;
    const wchar_t* granularity;
    const wchar_t* reports;
    Lines names;
    Lines lines;
  };
  const std::vector<Row> rows = {
      {"per leaf",
       L"FEATURE_PER_LEAF_SHAPE",
       L"FULL",
       {L"6_model", L"7_model", L"8_model"},
       {L"reports lot", L"  0 6 f area 10", L"  0 6 s kind lot", L"reports end", L"reports lot", L"  0 7 b p true",
        L"  0 7 f area 5", L"  0 7 s kind c", L"reports end", L"reports lot", L"  0 8 b p true", L"  0 8 f h 2",
        L"  0 8 f area 20", L"  0 8 s kind lot", L"reports end"}},
      {"per shape, sums",
       L"FEATURE_PER_SHAPE",
       L"SUM_ONLY",
       {L"-1_model"},
       {L"reports lot", L"  0 -1 b p true", L"  0 -1 f area 35", L"  0 -1 f h 2", L"  0 -1 s kind lot",
        L"reports end"}},
      {"none", L"FEATURE_PER_LEAF_SHAPE", L"NONE", {L"6_model", L"7_model", L"8_model"}, {}},
  };
  for (const Row& row : rows) {
    HostCallbacks host;
    ASSERT_EQ(generate(host,
                       [&](auto& b) {
                         setStrings(b, L"featureGranularity", {row.granularity});
                         (void)b.setString(L"emitReports", row.reports);
                       }),
              vrd::STATUS_OK);
    EXPECT_EQ(host.names(), row.names) << row.label;
    EXPECT_EQ(host.reports(), row.lines) << row.label;
  }
  // The full summary of one feature is handed out between open and close,
  // bools before floats before strings.
  HostCallbacks host;
  ASSERT_EQ(generate(host, [](auto&) {}), vrd::STATUS_OK);
  const Lines lines = host.reports();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), L"reports lot");
  EXPECT_EQ(lines.back(), L"reports end");
  std::wstring kinds;
  for (size_t i = 1; i + 1 < lines.size(); ++i)
    kinds += lines[i].substr(lines[i].find(L"-1 ") + 3, 1);
  EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end())) << util::toUTF8FromUTF16(kinds);
}

// Test a feature without polygons: an edge alone gives one output, the
// polyline record.
TEST_F(ShapeBufferEncoder, FeatureOfLinesOnly) {
  HostCallbacks lines;
  ASSERT_EQ(generate(lines, [](auto&) {}, layer(L""), L"Default$Bare", {0, 0, 0, 1, 0, 0}, {2}), vrd::STATUS_OK);
  ASSERT_EQ(lines.names(), Lines{L"-1_model"});
  EXPECT_EQ(gdalRead(lines.bytes[lines.outputs[0].second]).name, "LINESTRING");
}

// Test that outputs the host cannot open, write or close end the initial
// shape with an error record and status 43 instead of passing for written.
TEST_F(ShapeBufferEncoder, OutputFailures) {
  struct Row {
    vrd::Status open, write, close;
    std::wstring error;
  };
  const auto description = [](vrd::Status s) { return util::toUTF16FromUTF8(vrd::getStatusDescription(s)); };
  const std::wstring prefix = L"Encoder 'com.ostrell.vrd.codecs.ShapeBufferEncoder' : failed to ";
  const std::vector<Row> rows = {
      {vrd::STATUS_COULD_NOT_OPEN_FILE, vrd::STATUS_OK, vrd::STATUS_OK,
       prefix + L"open file/block '-1_model': " + description(vrd::STATUS_COULD_NOT_OPEN_FILE)},
      {vrd::STATUS_OK, vrd::STATUS_FILE_WRITE_FAILED, vrd::STATUS_OK,
       prefix + L"write file/block '-1_model': " + description(vrd::STATUS_FILE_WRITE_FAILED)},
      {vrd::STATUS_OK, vrd::STATUS_OK, vrd::STATUS_COULD_NOT_CLOSE_FILE, prefix + L"close file/block '-1_model'."},
  };
  for (const Row& row : rows) {
    HostCallbacks host;
    host.openStatus = row.open;
    host.writeStatus = row.write;
    host.closeStatus = row.close;
    mLog.clear();
    EXPECT_EQ(generate(host, [](auto&) {}), vrd::STATUS_NOT_ALL_IS_GENERATED);
    const auto errors = records(vrd::LOG_ERROR);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), row.error), 1) << util::toUTF8FromUTF16(row.error);
    // The framework names the status the encoder threw.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L"Status code = 43 = Encode failed"), 1);
    // A write that failed still gives its handle back.
    if (row.write != vrd::STATUS_OK) {
      EXPECT_EQ(host.calls.back(), L"close [0]");
    }
  }
}

} // namespace
