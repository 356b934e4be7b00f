//===- tests/codecs/i3s/I3sGeometryFillersTest.cpp - Features from generated models
//
// The name report of a feature, then whole runs of vrd::generate over the
// reporting fixture rules through a test factory of the real encoder, whose
// finish reads the layer's contents and fields instead of writing.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/GeometryFillers.h"
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3SOptions.h"
#include "codecs/i3s/MergeableNodeContent.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/StoreTrees.h"

#include "I3sTestFactory.h"

#include "../common/InitializedRuntimeTest.h"
#include "../common/RecordingOutputCallbacks.h"

#include "support/TestFiles.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Reports.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using ReportsPtr = std::shared_ptr<vrdx::Reports>;

vrdx::ReportText text(const std::wstring& value) {
  return std::make_shared<const std::wstring>(value);
}

// One line per entry: "b key value", "f key value", "s key value", in list order; "null" for none.
std::vector<std::string> describe(const ReportsPtr& reports) {
  if (reports == nullptr)
    return {"null"};
  std::vector<std::string> lines;
  const auto narrow = [](const vrdx::ReportText& t) { return std::string(t->begin(), t->end()); };
  for (const auto& [k, v] : reports->mBools)
    lines.push_back("b " + narrow(k) + (v ? " true" : " false"));
  for (const auto& [k, v] : reports->mFloats) {
    std::ostringstream out;
    out << "f " << narrow(k) << " " << v;
    lines.push_back(out.str());
  }
  for (const auto& [k, v] : reports->mStrings)
    lines.push_back("s " + narrow(k) + " " + narrow(v));
  return lines;
}

// Test the name report table: null gives a new empty set without a name; the key moves past bool and
// float keys; a string report of that key keeps the very object; else a copy with the name appended.
TEST(I3sGeometryFillers, WithNameReport) {
  EXPECT_EQ(std::vector<std::string>{}, describe(i3s::withNameReport(nullptr, L"lot")));
  EXPECT_NE(nullptr, i3s::withNameReport(nullptr, L"lot"));

  struct Case {
    std::vector<std::pair<std::wstring, bool>> bools;
    std::vector<std::pair<std::wstring, double>> floats;
    std::vector<std::pair<std::wstring, std::wstring>> strings;
    std::vector<std::string> expected;
    bool same;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}, {"s name lot"}, false},
      {{}, {{L"name", 1}}, {}, {"f name 1", "s name_1 lot"}, false},
      {{{L"name", true}}, {{L"name_1", 2}}, {}, {"b name true", "f name_1 2", "s name_2 lot"}, false},
      {{}, {{L"name", 1}, {L"name_1", 2}}, {}, {"f name 1", "f name_1 2", "s name_2 lot"}, false},
      {{}, {}, {{L"name", L"mine"}}, {"s name mine"}, true},
      {{}, {{L"name", 1}}, {{L"name_1", L"mine"}}, {"f name 1", "s name_1 mine"}, true},
      {{},
       {{L"area", 3}},
       {{L"kind", L"x"}, {L"zone", L"y"}},
       {"f area 3", "s kind x", "s zone y", "s name lot"},
       false},
  };
  for (const Case& c : cases) {
    auto given = std::make_shared<vrdx::Reports>();
    for (const auto& [k, v] : c.bools)
      given->mBools.emplace_back(text(k), v);
    for (const auto& [k, v] : c.floats)
      given->mFloats.emplace_back(text(k), v);
    for (const auto& [k, v] : c.strings)
      given->mStrings.emplace_back(text(k), text(v));
    const std::vector<std::string> before = describe(given);
    const ReportsPtr named = i3s::withNameReport(given, L"lot");
    EXPECT_EQ(c.expected, describe(named)) << c.expected.back();
    EXPECT_EQ(c.same, named == given) << c.expected.back();
    EXPECT_EQ(before, describe(given)) << "the given reports changed";
  }
}

// What a finish of the test encoder saw of layer 0.
struct Seen {
  std::vector<std::vector<std::string>> features; // per content, per feature: the reports lines
  std::vector<std::vector<uint64_t>> shapeIndices;
  std::vector<std::wstring> fieldNames;
  uint64_t nextFeatureId = 0;
};

class InspectingI3SEncoder : public I3SEncoder {
public:
  using I3SEncoder::I3SEncoder;
  // Reads the contents in place of writing: the node tree is built by the store's own work.
  void finish(vrdx::GenerateContext&) override {
    Seen& seen = last();
    seen = Seen();
    i3s::Layer& layer = *getState().layers.at(0);
    seen.nextFeatureId = layer.nextFeatureId;
    const auto& tree = dynamic_cast<const i3s::StoreTreeRTree&>(*layer.getStore().storeTree);
    for (const auto& content : tree.getContents()) {
      const auto& c = dynamic_cast<const i3s::MergeableNodeContent&>(*content);
      seen.features.emplace_back();
      seen.shapeIndices.emplace_back();
      for (const auto& [id, reports] : c.getReports()) {
        std::vector<std::string> lines = describe(reports);
        std::string joined = std::to_string(id) + ":";
        for (const std::string& line : lines)
          joined += " " + line + ";";
        seen.features.back().push_back(joined);
        seen.shapeIndices.back().push_back(c.getShapeIndices().at(id));
      }
    }
    for (const auto& [name, field] : layer.getStore().attributeManager->fields)
      seen.fieldNames.push_back(name);
  }
  static Seen& last() {
    static Seen seen;
    return seen;
  }
};

using InspectingFactory = vrdtest::I3sTestFactory<InspectingI3SEncoder>;

class ErrorRecordingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  vrd::Status generateError(size_t isIndex, vrd::Status status, const wchar_t* message) override {
    errors.push_back(std::to_wstring(isIndex) + L" " + std::to_wstring(status) + L" " + message);
    return vrd::STATUS_OK;
  }
  std::vector<std::wstring> errors;
};

class I3sFillersGenerate : public vrdtest::InitializedRuntimeTest {
protected:
  void SetUp() override {
    InitializedRuntimeTest::SetUp();
    static int counter = 0;
    mId = L"test.i3s.fillers" + std::to_wstring(counter++);
    vrdx::ExtensionManager::instance().addFactory(new InspectingFactory(mId));
    mRules = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Reports.srb");
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mRules.data()), mRules.size(), L".srb");
    ASSERT_EQ(builder->addEntry(L"bin/Reports.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(builder->createResolveMap());
  }
  // Two unit-square lots "lot0" and "lot1" from \p startRule with the encoder options \p fill sets.
  vrd::Status generate(const wchar_t* startRule, const std::function<void(vrd::AttributeMapBuilder&)>& fill) {
    const MapPtr noAttributes(BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap());
    std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;
    for (int i = 0; i < 2; ++i) {
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
      const uint32_t indices[] = {0, 1, 2, 3};
      const uint32_t counts[] = {4};
      EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices, 12, indices, 4, counts, 1));
      const std::wstring name = L"lot" + std::to_wstring(i);
      EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/Reports.srb", startRule, 1234, name.c_str(),
                                                       noAttributes.get(), mResolveMap.get()));
      shapes.emplace_back(builder->createInitialShape());
    }
    const vrd::InitialShape* list[] = {shapes[0].get(), shapes[1].get()};
    BuilderPtr options(vrd::AttributeMapBuilder::create());
    (void)options->setBool(L"errorFallback", true);
    setI3SEncoderDefaultOptions(*options);
    fill(*options);
    const MapPtr map(options->createAttributeMap());
    const wchar_t* ids[] = {mId.c_str()};
    const vrd::AttributeMap* maps[] = {map.get()};
    return vrd::generate(list, 2, nullptr, ids, 1, maps, &mCallbacks, nullptr, nullptr, nullptr, nullptr);
  }

  std::wstring mId;
  std::string mRules;
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> mResolveMap;
  ErrorRecordingCallbacks mCallbacks;
};

// Test one feature per initial shape: the reports summed over all shapes of the fixture's tree (area
// 10 + 20 + 5, p true, h 2, kind "lot" met first of the tie with "c") and the initial shape's name;
// one content per initial shape, feature ids 1 and 2, the fields registered from both.
TEST_F(I3sFillersGenerate, FeaturePerShape) {
  ASSERT_EQ(vrd::STATUS_OK,
            generate(L"Default$Lot", [](auto& b) { (void)b.setString(L"featureGranularity", L"FEATURE_PER_SHAPE"); }));
  const Seen& seen = InspectingI3SEncoder::last();
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"1: b p true; f area 35; f h 2; s kind lot; s name lot0;"},
                {"2: b p true; f area 35; f h 2; s kind lot; s name lot1;"},
            }),
            seen.features);
  EXPECT_EQ((std::vector<std::vector<uint64_t>>{{0}, {1}}), seen.shapeIndices);
  EXPECT_EQ((std::vector<std::wstring>{L"area", L"h", L"kind", L"name", L"p"}), seen.fieldNames);
  EXPECT_EQ(3u, seen.nextFeatureId);
  EXPECT_TRUE(mCallbacks.errors.empty());
}

// Test one feature per leaf shape: the first values along each leaf's path, nearest first, and the
// name "<initial shape>.<rule name>"; with reports off, empty reports without a name.
TEST_F(I3sFillersGenerate, FeaturePerLeafShape) {
  ASSERT_EQ(vrd::STATUS_OK, generate(L"Default$Lot", [](auto& b) {
              (void)b.setString(L"featureGranularity", L"FEATURE_PER_LEAF_SHAPE");
            }));
  const Seen& seen = InspectingI3SEncoder::last();
  ASSERT_EQ(2u, seen.features.size());
  EXPECT_EQ((std::vector<std::string>{
                "1: f area 10; s kind lot; s name lot0.B;",
                "2: b p true; f area 5; s kind c; s name lot0.C;",
                "3: b p true; f h 2; f area 20; s kind lot; s name lot0.D;",
            }),
            seen.features[0]);
  EXPECT_EQ((std::vector<uint64_t>{1, 1, 1}), seen.shapeIndices[1]);
  EXPECT_EQ(7u, seen.nextFeatureId);

  ASSERT_EQ(vrd::STATUS_OK, generate(L"Default$Lot", [](auto& b) {
              (void)b.setString(L"featureGranularity", L"FEATURE_PER_LEAF_SHAPE");
              (void)b.setBool(L"emitReports", false);
            }));
  EXPECT_EQ((std::vector<std::string>{"1:", "2:", "3:"}), InspectingI3SEncoder::last().features[0]);
  EXPECT_TRUE(InspectingI3SEncoder::last().fieldNames.empty());
}

// Test an initial shape whose model cannot be walked (a context the core did not generate): with errorFallback it
// becomes one fallback feature with empty reports and no name, its failure reported once; without it encode throws and
// nothing is inserted.
TEST_F(I3sFillersGenerate, Fallback) {
  const MapPtr noAttributes(BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap());
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};
  const uint32_t indices[] = {0, 1, 2, 3};
  const uint32_t counts[] = {4};
  ASSERT_EQ(vrd::STATUS_OK, builder->setGeometry(vertices, 12, indices, 4, counts, 1));
  ASSERT_EQ(vrd::STATUS_OK, builder->setAttributes(L"bin/Reports.srb", L"Default$Lot", 1, L"lot", noAttributes.get(),
                                                   mResolveMap.get()));
  const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());
  const vrd::InitialShape* list[] = {shape.get()};
  for (const bool fallback : {true, false}) {
    BuilderPtr options(vrd::AttributeMapBuilder::create());
    setI3SEncoderDefaultOptions(*options);
    (void)options->setBool(L"errorFallback", fallback);
    // The reporting strategies walk the model too, before the leaves are; without reports only the
    // leaf walk fails.
    (void)options->setBool(L"emitReports", false);
    const MapPtr map(options->createAttributeMap());
    const std::shared_ptr<vrdx::Encoder> encoder =
        vrdx::ExtensionManager::instance().createEncoder(mId, map.get(), &mCallbacks);
    vrdx::GenerateContext context(list, nullptr, 1, &mCallbacks, nullptr, nullptr, nullptr);
    encoder->init(context);
    mCallbacks.errors.clear();
    if (!fallback) {
      EXPECT_ANY_THROW(encoder->encode(context, 0));
      encoder->finish(context);
      EXPECT_TRUE(InspectingI3SEncoder::last().features.empty());
      continue;
    }
    encoder->encode(context, 0);
    encoder->finish(context);
    const Seen& seen = InspectingI3SEncoder::last();
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"1:"}}), seen.features);
    EXPECT_TRUE(seen.fieldNames.empty());
    EXPECT_EQ(1u, mCallbacks.errors.size());
  }
}

} // namespace
