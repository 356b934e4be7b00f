//===- tests/codecs/common/EncoderUtilsTest.cpp - Shared encoder helpers --===//
#include "codecs/common/EncoderUtils.h"

#include "RecordingCallbacks.h"
#include "support/TestLocales.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrd/Version.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>
#include <string>
#include <vector>

namespace {

// Test file names by granularity, their legalizing and their uniquifying.
TEST(EncoderUtils, CreateFileName) {
  const vrdx::DefaultNamePreparator preparator;
  const auto nameSpace = preparator.newNamespace();
  // All calls through this lambda share one namespace, which remembers the names handed out, so
  // the expected results depend on the order of the calls.
  auto name = [&](int granularity, int budget, uint32_t index, const wchar_t* shape, const wchar_t* extension) {
    return common::createFileName(L"model", extension, granularity, budget, index, shape, preparator, nameSpace);
  };
  // Granularity 0 adds the index and granularity 1 the shape name; a budget of 0 leaves the index
  // out. The fourth call repeats the first, whose name is taken by then, so it gets "_1" before
  // the extension.
  EXPECT_EQ(L"model_3.obj", name(0, 500, 3, L"lot", L".obj"));
  EXPECT_EQ(L"model.obj", name(0, 0, 3, L"lot", L".obj"));
  EXPECT_EQ(L"model_lot7.obj", name(1, 500, 3, L"lot7", L".obj"));
  EXPECT_EQ(L"model_3_1.obj", name(0, 500, 3, L"lot", L".obj"));
  // Other granularities add nothing; the extension may be left out.
  EXPECT_EQ(L"model",
            common::createFileName(L"model", nullptr, 2, 500, 3, L"lot", preparator, preparator.newNamespace()));
  // Only the absence of separators is checked, not what replaces them. With one left in, the file
  // could land outside its folder.
  const std::wstring climbing = name(1, 0, 0, L"../lot", L".obj");
  EXPECT_EQ(std::wstring::npos, climbing.find(L'/')) << climbing;
  EXPECT_EQ(std::wstring::npos, climbing.find(L'\\')) << climbing;
}

// Test that the file index is written without grouping under other locales.
TEST(EncoderUtils, CreateFileNameUnderTestLocales) {
  const vrdx::DefaultNamePreparator preparator;
  {
    // The inner block ends this locale's scope before the next one is set. Each call takes a new
    // namespace, otherwise the repeated name would come back with a suffix, as model_3_1.obj does
    // above.
    vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
    EXPECT_EQ(L"model_12345.obj",
              common::createFileName(L"model", L".obj", 0, 1, 12345, L"", preparator, preparator.newNamespace()));
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(L"model_12345.obj",
            common::createFileName(L"model", L".obj", 0, 1, 12345, L"", preparator, preparator.newNamespace()));
}

// Test the application text of file headers and the layer id key.
TEST(EncoderUtils, ApplicationStringAndLayerKey) {
  const vrd::Version* version = vrd::getVersion();
  EXPECT_EQ(std::wstring(L"X (based on ") + version->productFullNameW + L", build date: " + version->buildTimestampW +
                L")",
            common::getApplicationString(L"X"));
  EXPECT_EQ(L"/enc/layerUID", common::options::layerUID::attributeKey());
  // Equal addresses show that the key is one lasting string returned by reference, not a new copy
  // for each call.
  EXPECT_EQ(&common::options::layerUID::attributeKey(), &common::options::layerUID::attributeKey());
  EXPECT_EQ(L"", common::options::layerUID::defaultValue());
}

vrdx::ReportText text(const wchar_t* t) {
  return std::make_shared<const std::wstring>(t);
}

// Test that reports reach the host grouped by type, each in list order.
TEST(EncoderUtils, SendReports) {
  // The lists run from 1 down to 0 and are filled strings first, so neither sorting by name nor
  // following the order of filling would give the expected result: bools, floats, then strings.
  // The 4 and 9 passed to sendReports come back in every call.
  auto reports = std::make_shared<vrdx::Reports>();
  reports->mStrings = {{text(L"s1"), text(L"v1")}, {text(L"s0"), text(L"v0")}};
  reports->mFloats = {{text(L"f1"), 1.5}, {text(L"f0"), -2.0}};
  reports->mBools = {{text(L"b1"), true}, {text(L"b0"), false}};
  vrdtest::RecordingCallbacks callbacks;
  common::sendReports(callbacks, reports, 4, 9);
  const std::vector<std::wstring> expected = {
      L"bool 4 9 b1=true",       L"bool 4 9 b0=false", L"float 4 9 f1=1.500000",
      L"float 4 9 f0=-2.000000", L"string 4 9 s1=v1",  L"string 4 9 s0=v0",
  };
  EXPECT_EQ(expected, callbacks.calls);

  callbacks.calls.clear();
  common::sendReports(callbacks, std::make_shared<vrdx::Reports>(), 0, 1);
  // A null report pointer is accepted and, like an empty report, makes no callback.
  common::sendReports(callbacks, nullptr, 0, 1);
  EXPECT_TRUE(callbacks.calls.empty());
}

// Test that annotations are found by their exact name only.
TEST(EncoderUtils, FindAnnotation) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.annotations");
  builder.setType(vrd::CT_GEOMETRY);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, attributes->setString(L"/enc/a", L""));
  ASSERT_EQ(vrd::STATUS_OK, attributes->setString(L"/enc/b", L""));
  builder.setInitialShapeAttributes(attributes->createAttributeMap());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  // /enc/a carries a label as well as the flag, so the search has to pass over an annotation of
  // another name; /enc/b has a label only.
  annotator.setLabel(L"/enc/a", L"A");
  annotator.flagAsMandatory(L"/enc/a");
  annotator.setLabel(L"/enc/b", L"B");
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(builder.createAndReset());

  const vrd::Annotation* found = common::findAnnotation(info, L"/enc/a", L"@Mandatory");
  ASSERT_NE(nullptr, found);
  EXPECT_STREQ(L"@Mandatory", found->getName());
  EXPECT_EQ(nullptr, common::findAnnotation(info, L"/enc/a", L"@mandatory"));
  EXPECT_EQ(nullptr, common::findAnnotation(info, L"/enc/b", L"@Mandatory"));
  EXPECT_EQ(nullptr, common::findAnnotation(info, L"/enc/missing", L"@Mandatory"));
  // An empty info pointer gives null too, so callers need not test for a description first.
  EXPECT_EQ(nullptr, common::findAnnotation({}, L"/enc/a", L"@Mandatory"));
}

// Test texture references of a decoded asset: relative ones resolve beside
// the asset, the file-name form drops folders, and references that leave the
// asset's key space or carry a scheme are not found.
TEST(EncoderUtils, ResolveTextureReferences) {
  // The map holds just two keys, yet models/textures/wall.jpg is an expected result: the answer is
  // a key worked out from the asset's folder and does not show that an entry exists under it.
  vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> builder(vrd::ResolveMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"models/house.obj", L"file:/data/house.obj", true));
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"models/tex/wall.jpg", L"file:/data/wall.jpg", true));
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(builder->createResolveMap());
  const std::wstring asset = L"models/house.obj";

  struct Case {
    const char* reference;
    const wchar_t* byReference;
    const wchar_t* byFileName;
  };
  // From the folder models/, "../wall.jpg" climbs one level to wall.jpg at the root, while
  // "../../x.png" would climb a second and gives an empty result. The file-name form keeps what
  // follows the last slash or backslash, so "/x.png" becomes models/x.png, but "c:x.png" has no
  // separator, keeps its colon and gives nothing in either form.
  const Case cases[] = {
      {"tex/wall.jpg", L"models/tex/wall.jpg", L"models/wall.jpg"},
      {"textures\\wall.jpg", L"models/textures/wall.jpg", L"models/wall.jpg"},
      {"textures/wall.jpg", L"models/textures/wall.jpg", L"models/wall.jpg"},
      {"tex/../wall.jpg", L"models/wall.jpg", L"models/wall.jpg"},
      {"../wall.jpg", L"wall.jpg", L"models/wall.jpg"},
      {"textures/", L"models/textures/", L""},
      {"", L"", L""},
      {"../../x.png", L"", L"models/x.png"},
      {"tex/../../../x.png", L"", L"models/x.png"},
      {"/x.png", L"", L"models/x.png"},
      {"\\x.png", L"", L"models/x.png"},
      {"C:\\x.png", L"", L"models/x.png"},
      {"file:/etc/passwd", L"", L"models/passwd"},
      {"memory://1/2.raw", L"", L"models/2.raw"},
      {"c:x.png", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(c.byReference, common::resolveTextureReference(map.get(), asset, c.reference));
    EXPECT_EQ(c.byFileName, common::resolveTextureFileName(map.get(), asset, c.reference));
  }
}

// Test the offset point of every mode against a real preparator holding two
// footprints and a context over the same initial shapes.
TEST(EncoderUtils, ComputeOffset) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // The handle is declared before the shapes, context and preparator, so it is released after them
  // and the library stays initialised while they are in use.
  vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(nullptr, 0, vrd::LOG_FATAL, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(attributes->createAttributeMap());
  // Makes an initial shape of one four-cornered face; coords must hold four x, y, z triples, since
  // the indices run from 0 to 3.
  auto footprint = [&](const std::vector<double>& coords) {
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t counts[] = {4};
    EXPECT_EQ(vrd::STATUS_OK, builder->setGeometry(coords.data(), coords.size(), indices, 4, counts, 1));
    EXPECT_EQ(vrd::STATUS_OK, builder->setAttributes(L"rules.srb", L"Lot", 0, L"lot", map.get()));
    vrd::Status built = vrd::STATUS_UNSPECIFIED_ERROR;
    vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape(&built));
    EXPECT_EQ(vrd::STATUS_OK, built);
    return shape;
  };
  // flat spans x 0 to 3, y 0 and z 0 to 2; raised spans x 10 to 14, y 1 to 5 and z 0 to 4. Their
  // joint box is 0 to 14, 0 to 5 and 0 to 4, with the centre (7, 2.5, 2).
  const auto flat = footprint({0, 0, 0, 0, 0, 2, 3, 0, 2, 3, 0, 0});
  const auto raised = footprint({10, 1, 0, 10, 5, 0, 14, 5, 4, 14, 1, 4});
  const vrd::InitialShape* shapes[] = {flat.get(), raised.get()};
  const vrdx::GenerateContext context(shapes, 2, nullptr, nullptr, nullptr);

  vrdx::DefaultNamePreparator names;
  const auto preparator =
      vrdx::EncodePreparator::create(true, names, names.newNamespace(), names.newNamespace(), nullptr);
  preparator->add(nullptr, shapes[0], 0);
  preparator->add(nullptr, shapes[1], 1);

  using Point = std::array<double, 3>;
  // Every row is evaluated for shape 1. Modes 1 and 2 use the joint box, at its centre or at its
  // lowest y: (7, 2.5, 2) and (7, 0, 2). Modes 3 and 4 do the same for the shape's own box: (12,
  // 3, 2) and (12, 1, 2). Without a context, modes 3 and 4 give the origin, while mode 1 still
  // works from the preparator. An unknown mode such as 7 gives the origin as well.
  const struct {
    const vrdx::GenerateContext* context;
    int mode;
    Point expected;
  } table[] = {
      {&context, 0, {0, 0, 0}},  {&context, 1, {7, 2.5, 2}}, {&context, 2, {7, 0, 2}},
      {&context, 3, {12, 3, 2}}, {&context, 4, {12, 1, 2}},  {nullptr, 3, {0, 0, 0}},
      {nullptr, 4, {0, 0, 0}},   {&context, 7, {0, 0, 0}},   {nullptr, 1, {7, 2.5, 2}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.mode);
    EXPECT_EQ(common::computeOffset(row.context, 1, row.mode, preparator), row.expected);
  }
  // Shape 0 in mode 3 gives the centre of flat, which shows that the index picks the shape.
  EXPECT_EQ(common::computeOffset(&context, 0, 3, preparator), (Point{1.5, 0, 1}));
}

// Test that a strategy without data answers one shared null pointer.
TEST(EncoderUtils, NotReportingStrategy) {
  // Two separate objects must answer the same address, so the null pointer is shared between them
  // and not stored in each. The number passed to getReports makes no difference.
  const auto first = std::make_shared<common::NotReportingStrategy>();
  const common::NotReportingStrategy second;
  const vrdx::ReportingStrategy& base = *first;
  EXPECT_EQ(base.getReports(), nullptr);
  EXPECT_EQ(base.getReports(42u), nullptr);
  EXPECT_EQ(&base.getReports(), &second.getReports());
  EXPECT_EQ(&base.getReports(7u), &second.getReports(0u));
}

} // namespace
